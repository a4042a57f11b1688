#pragma once

#include <QDateTime>
#include <QString>

// Brings a directory file back to a backup of it, in place: the file keeps its name,
// so every desk that has it open reads the backup's groups and contacts from its next
// statement on, and nobody has to open anything anew. The directory as it was is
// first backed up beside it. Only a file is restored so; a server's directory is not.
class DatabaseRestore
{
public:
    // Throws DatabaseError, in Persian in the windows, unless `database` is a file.
    static void checkDirectory(const QString& database);
    // Throws DatabaseError, in Persian in the windows, unless `backup` is a whole
    // database of this program's tables other than `database` itself.
    static void checkBackup(const QString& database, const QString& backup);

    // Where the directory as it was is kept: "dbphone-before-restore-<solar stamp>.mdb"
    // beside it, with "-2", "-3"... when a file of that name is there.
    static QString keptCopyPath(const QString& database, const QDateTime& moment);

    // Checks the backup, keeps the directory as it was at `keptCopy` (which must not
    // exist), then restores. Throws DatabaseError; a refused restore changes nothing.
    static void run(const QString& database, const QString& backup, const QString& keptCopy);
};
