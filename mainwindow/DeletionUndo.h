#pragma once

#include <QString>

class QKeyEvent;

// «برگرداندن حذف»: brings back this desk's last deleted contacts and groups
// (DeletedRows), says what came back or why nothing did, and reads the windows'
// lists again. The main window's menu and Ctrl+Z in the main, search and display
// windows run it.
class DeletionUndo
{
public:
    static QString caption();
    // Ctrl+Z, the key that runs it.
    static bool isUndoKey(const QKeyEvent* key);
    static void run();

private:
    static void readListsAgain();
};
