#pragma once

#include <QObject>

class QMenu;
class QMenuBar;

// The main window's menu «ابزار»: contacts in from and out to the files of
// phones, mail programs and spreadsheets, and a backup of the database, each
// through a file dialog and ending with what was done in a message box.
class ToolsMenu : public QObject
{
    Q_OBJECT

public:
    ToolsMenu(QMenuBar* menuBar, QWidget* window);

    QMenu* menu() const { return m_menu; }

    void importVCard();
    void importCsv();
    void exportVCard();
    void exportCsv();
    void exportSpreadsheet();
    void backUp();

private:
    void importFrom(int format);
    void exportTo(int format);

    QWidget* m_window;
    QMenu* m_menu;
};
