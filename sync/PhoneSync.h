#pragma once

#include "sync/SyncSummary.h"

#include <QString>
#include <functional>

// Two-way sync between the directory and the CardDAV address book its
// SyncSettings name.
class PhoneSync
{
public:
    // Told now and then what is being done and how much of it: returning false
    // gives the sync up at the next point where both sides are consistent.
    using Progress = std::function<bool(int done, int total)>;

    // One sync of the directory at `database` (a file or a postgresql:// URI) with
    // the password of its account. Throws CardDavError, DatabaseError, or
    // SyncError (no set-up, another desk syncing).
    static SyncSummary run(const QString& database, const QString& password, const Progress& progress = {});
};
