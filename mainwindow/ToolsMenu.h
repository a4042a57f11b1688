#pragma once

#include "exchange/ContactExchange.h"

#include <QObject>
#include <QTimer>
#include <functional>

class QMenu;
class QMenuBar;

// The main window's menu «ابزار»: contacts in from and out to the files of
// phones, mail programs and spreadsheets, and a backup of the database and its
// restore, each through a file dialog and ending with what was done in a message
// box; the envelopes' sender; and the sync with a phone's CardDAV address book, by
// command and every so many minutes.
class ToolsMenu : public QObject
{
    Q_OBJECT

public:
    ToolsMenu(QMenuBar* menuBar, QWidget* window);

    QMenu* menu() const { return m_menu; }

    void importVCard();
    void importCsv();
    void importVCardFolder();
    void importLdif();
    // The contacts of an original desktop database file, added to this one.
    void importOriginal();
    void exportVCard();
    void exportCsv();
    void exportLdif();
    void exportSpreadsheet();
    void backUp();
    // The directory file brought back to a backup the user picks, after a question;
    // the directory as it was is kept beside it first.
    void restore();
    // The office's own sender for the envelopes.
    void setSender();
    // The set-up of the sync with a phone, then its first sync.
    void setUpPhoneSync();
    void syncNow();
    // Runs the automatic sync at the interval kept from now on; called once the data
    // module is made.
    void startAutomaticSync();
    // The sync the timer starts: no box unless it changed something, or failed
    // when the last one did not.
    void syncAutomatically();

private:
    void importFrom(int format);
    void exportTo(int format);
    // Runs an import on a thread of its own with its progress shown, then tells what it
    // did; import reaches nothing of the windows.
    void
    importWithProgress(const std::function<ContactExchange::Summary(const ContactImportOptions&)>& import);
    // Runs an export on a thread of its own, then tells how many contacts it wrote to file.
    void exportWithProgress(const std::function<int()>& exportFile, const QString& file);
    // One sync with its progress shown, then its summary.
    void syncWithProgress(const QString& password);
    // Runs the automatic sync every `minutes`; 0 stops it.
    void scheduleAutomaticSync(int minutes);

    QWidget* m_window;
    QMenu* m_menu;
    QTimer m_automaticSync;
    bool m_syncing = false;
    bool m_automaticFailureShown = false;
};
