#pragma once

#include <QDialog>

class QTextBrowser;

// The program's short Persian guide (keys, windows, the tools menu, backups,
// the office store, sync), kept in the program's resources and opened with F1
// from any of its windows.
class HelpGuide : public QDialog
{
    Q_OBJECT

public:
    explicit HelpGuide(QWidget* parent = nullptr);

    QTextBrowser* text() const { return m_text; }

    // Shows the guide over `window` and returns when the user closes it.
    static void showOver(QWidget* window);

private:
    QTextBrowser* m_text;
};
