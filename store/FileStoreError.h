#pragma once

#include <QString>

struct sqlite3;

// What a failure of SQLite on a directory file means to its user. SQLite's own
// words ("unable to open database file", "disk I/O error") name no cause; where
// the failure has a usual one (a folder the program may not write in, a journal
// left by an interrupted write, a locked, full, damaged or empty file), the
// reason says it and what to do, and keeps SQLite's words at its end.
class FileStoreError
{
public:
    // The reason for the last failure on `db`.
    static QString reason(sqlite3* db);
};
