#include "exchange/DatabaseBackup.h"

#include "data/Schema.h"
#include "exchange/DirectoryCopy.h"
#include "exchange/PartialFile.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <sqlite3.h>

namespace {

using Handle = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// Copies all pages in one step, so that the copy is a single committed state;
// a writer in the middle of its commit only makes it wait, as long as the
// program itself would wait for a lock.
void copy(sqlite3* source, sqlite3* target)
{
    constexpr int PauseMs = 50;
    int waitedMs = 0;
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(target)));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(PauseMs);
            waitedMs += PauseMs;
        }
    } while (rc == SQLITE_OK ||
             ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waitedMs < Connection::BusyTimeoutMs));
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(rc)));
}

// A server's directory goes into the empty file at `path` as a database of its own,
// its groups and contacts read in one transaction.
void copyServer(Connection& source, const QString& path)
{
    Connection copy;
    copy.open(path);
    for (const QString& statement : Schema::createStatements())
        copy.execute(statement);
    source.execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        DirectoryCopy::run(source, copy);
        source.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        if (source.inTransaction())
            source.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace

void DatabaseBackup::run(const QString& database, const QString& target)
{
    Connection source;
    source.open(database);
    try {
        const QString prefix = QStringLiteral(".backup-");
        PartialFile::removeLeftovers(QFileInfo(target).absolutePath(), prefix);
        if (QFileInfo::exists(target))
            throw DatabaseError(QStringLiteral("a file of that name is there already"));
        // Written under a name of its own beside the target and renamed into place once
        // complete: a backup cut short leaves no file in the way of the next one.
        PartialFile partial(target, prefix);
        if (source.server()) {
            copyServer(source, partial.path());
        } else {
            sqlite3* raw = nullptr;
            const int rc = sqlite3_open_v2(QFile::encodeName(partial.path()).constData(), &raw,
                                           SQLITE_OPEN_READWRITE, nullptr);
            const Handle copyHandle(raw, &sqlite3_close);
            if (rc != SQLITE_OK)
                throw DatabaseError(raw ? QString::fromUtf8(sqlite3_errmsg(raw))
                                        : QString::fromUtf8(sqlite3_errstr(rc)));
            copy(source.handle(), copyHandle.get());
        }
        partial.putInPlace();
    } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("Cannot back up %1 to %2: %3")
                                .arg(QDir::toNativeSeparators(Connection::shownLocation(database)),
                                     QDir::toNativeSeparators(target), error.text()));
    }
}
