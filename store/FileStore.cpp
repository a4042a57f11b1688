#include "store/FileStore.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/FileStatement.h"
#include "store/FileStoreError.h"
#include "store/PersianText.h"
#include "store/UserText.h"

#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// Why the file at `path` could not be opened, for the user.
QString notOpened(const QString& path, const QString& reason)
{
    return UserText::pick(
        QStringLiteral("Could not open '%1': %2").arg(path, reason),
        QStringLiteral("پروندهٔ %1 باز نشد: %2").arg(UserText::leftToRightPart(path), reason));
}

using Handle = std::unique_ptr<sqlite3, decltype(&sqlite3_close)>;

// The file at `path` as it is, for writing; throws DatabaseError with SQLite's text.
Handle openPlain(const QString& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    Handle db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        throw DatabaseError(raw ? QString::fromUtf8(sqlite3_errmsg(raw))
                                : QString::fromUtf8(sqlite3_errstr(rc)));
    return db;
}

} // namespace

FileStore::FileStore(const QString& path, bool readOnly)
{
    const QFileInfo file(path);
    // SQLite would happily start a new empty database; this program only
    // ever works on a file that is already there.
    if (!file.exists())
        throw DatabaseError(UserText::pick(
            QStringLiteral("Could not find file '%1'.").arg(file.absoluteFilePath()),
            // The command on a line of its own, whole, as it is typed.
            QStringLiteral("پروندهٔ %1 پیدا نشد.\nدفتر تلفنی تازه و خالی در آن پوشه با این فرمان ساخته "
                           "می‌شود:\n%2")
                .arg(UserText::leftToRightPart(file.absoluteFilePath()),
                     UserText::leftToRightPart(QStringLiteral("phonebook-tool create ") +
                                               file.absolutePath()))));
    if (file.isDir())
        throw DatabaseError(UserText::pick(
            QStringLiteral("'%1' is a folder, not a database file.").arg(file.absoluteFilePath()),
            QStringLiteral("مسیر %1 پوشه است، نه پروندهٔ دفتر تلفن.")
                .arg(UserText::leftToRightPart(file.absoluteFilePath()))));

    // Each connection is used by one thread at a time (the contacts in memory are read
    // with a connection of their own): SQLite's mutex around every call buys nothing.
    const int rc = sqlite3_open_v2(
        path.toUtf8().constData(), &m_db,
        (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        throw DatabaseError(notOpened(file.absoluteFilePath(), reason));
    }
    sqlite3_busy_timeout(m_db, Connection::BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    PersianText::install(m_db);
    try {
        // Reading the schema is what tells a database from any other file.
        execute(QStringLiteral("PRAGMA schema_version"));
        // Every write is on disk when it returns.
        execute(QStringLiteral("PRAGMA synchronous = FULL"));
        // Sorting a whole table by name stays in memory instead of temp files.
        execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    } catch (const DatabaseError& error) {
        sqlite3_close_v2(m_db);
        throw DatabaseError(notOpened(file.absoluteFilePath(), error.text()));
    }
}

FileStore::~FileStore()
{
    sqlite3_close_v2(m_db);
}

void FileStore::create(const QString& path, const QStringList& statements)
{
    const Handle db = openPlain(path);
    for (const QString& statement : statements) {
        if (sqlite3_exec(db.get(), statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.get())));
    }
}

std::unique_ptr<StatementBackend> FileStore::prepare(const QString& sql) const
{
    return std::make_unique<FileStatement>(m_db, sql);
}

void FileStore::execute(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        throw DatabaseError(FileStoreError::reason(m_db));
    }
}

void FileStore::beginWriting()
{
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool FileStore::inTransaction() const
{
    return !sqlite3_get_autocommit(m_db);
}

qint64 FileStore::lastInsertedRow() const
{
    return sqlite3_last_insert_rowid(m_db);
}

qint64 FileStore::totalChanges() const
{
    return sqlite3_total_changes64(m_db);
}

QString FileStore::path() const
{
    return QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
}

QByteArray FileStore::changeStamp() const
{
    // data_version counts what other connections committed; total_changes what this one wrote.
    FileStatement version(m_db, QStringLiteral("PRAGMA data_version"));
    if (!version.step())
        return {};
    return QByteArray::number(version.integer(0)) + ':' + QByteArray::number(totalChanges());
}

namespace {

// Copies all pages of `from` into `to` in one step, so that the copy is a single
// committed state; a reader or writer of either file only makes it wait, as long as
// the program itself would wait for a lock.
void copyPages(sqlite3* to, sqlite3* from)
{
    constexpr int PauseMs = 50;
    int waitedMs = 0;
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(to)));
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

} // namespace

void FileStore::backUpInto(const QString& file)
{
    const Handle target = openPlain(file);
    copyPages(target.get(), m_db);
}

// The backup API writes the pages through this connection's own pager, under its
// write lock and journal, so the file is never seen half restored and a crash
// midway is rolled back like any write.
void FileStore::restoreFrom(const QString& file)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    const Handle source(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        throw DatabaseError(raw ? QString::fromUtf8(sqlite3_errmsg(raw))
                                : QString::fromUtf8(sqlite3_errstr(rc)));
    copyPages(m_db, source.get());
}

QStringList FileStore::integrityCheck()
{
    FileStatement integrity(m_db, QStringLiteral("PRAGMA integrity_check"));
    QStringList findings;
    while (integrity.step())
        findings << integrity.value(0).toString();
    return findings;
}
