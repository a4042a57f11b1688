#pragma once

#include <QString>
#include <QStringList>

// What one sync did on each side, for the user.
struct SyncSummary
{
    struct Side
    {
        int added = 0;
        int changed = 0;
        QStringList deleted; // the names of the contacts deleted
    };
    Side directory; // what the sync did to the directory
    Side book;      // what it did to the address book
    // Contacts changed on both sides: the directory's version was written, the
    // phone's kept (SyncConflicts); their names.
    QStringList conflicts;
    // Cards the server refused or that could not be read, each "name: reason".
    QStringList skipped;
    int requests = 0;
    qint64 serverMs = 0; // of the sync's time, waiting for the server's answers

    bool nothingChanged() const;
    // The summary as the user reads it: Persian in the windows, English on the
    // command line (UserText).
    QStringList lines() const;
};
