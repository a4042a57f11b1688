#pragma once

#include <QString>

// Copies a database to a new file with SQLite's online backup, which reads
// one consistent state of the file even while the program has it open and
// another connection writes to it. A server's directory becomes a new file
// holding its groups and contacts as one transaction saw them.
class DatabaseBackup
{
public:
    enum class Existing
    {
        Refuse, // a file at the target is left as it is, and the backup fails
        Replace // the complete copy takes the place of a file at the target in one rename
    };

    // Throws DatabaseError; a copy that fails half-way is removed, and leaves a
    // file at the target as it was. The database itself is never a target.
    static void run(const QString& database, const QString& target, Existing existing = Existing::Refuse);
};
