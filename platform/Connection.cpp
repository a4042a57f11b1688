#include "platform/Connection.h"

#include "platform/DatabaseError.h"
#include "platform/PersianText.h"
#include "platform/ServerQuery.h"
#include "platform/ServerText.h"

#include <QFileInfo>
#include <QUrl>
#include <libpq-fe.h>
#include <sqlite3.h>

Connection::~Connection()
{
    close();
}

void Connection::startServerSession() const
{
    // Both session statements must complete, and the first one that fails throws with the server's
    // reason.
    for (const QString& sql : {QStringLiteral("SET client_encoding = 'UTF8'"),
                               ServerText::searchPathStatement(QString::fromLatin1(ServerSchema))}) {
        PGresult* result = PQexec(m_server, sql.toUtf8().constData());
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        const QString reason = ServerQuery::reasonOf(result);
        PQclear(result);
        if (!ok)
            throw DatabaseError(reason);
    }
}

// A connection found broken is reset once. If the reset works, the session settings are applied
// again, because the new session starts with the server's defaults. If it fails, the broken handle
// is returned and the caller's statement reports the error.
pg_conn* Connection::server() const
{
    if (m_server && PQstatus(m_server) == CONNECTION_BAD) {
        PQreset(m_server);
        if (PQstatus(m_server) == CONNECTION_OK)
            startServerSession();
    }
    return m_server;
}

bool Connection::isServerLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

// The password is removed from server addresses so that error messages do not show it; other
// addresses are returned unchanged.
QString Connection::shownLocation(const QString& location)
{
    QUrl url(location);
    if (!isServerLocation(location) || url.password().isEmpty())
        return location;
    url.setPassword(QString());
    return url.toString();
}

void Connection::openServer(const QString& uri)
{
    // A server that does not answer ends the wait, as an unreachable one does; an
    // address with a connect_timeout of its own keeps it.
    const QByteArray timeout = QByteArray::number(ServerConnectTimeoutSeconds);
    const QByteArray address = uri.toUtf8();
    // The final argument 1 makes libpq read the dbname value as a full connection address.
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {timeout.constData(), address.constData(), nullptr};
    pg_conn* server = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(server) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(server)).trimmed();
        // The handle is finished even on failure, because libpq returns one in that case too.
        PQfinish(server);
        throw DatabaseError(QStringLiteral("Could not open '%1': %2").arg(shownLocation(uri), reason));
    }
    // The server's notices ("already exists, skipping") are not for the user.
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    // The handle is stored before the session setup so that close() can finish it if the setup
    // throws.
    m_server = server;
    m_location = uri;
    try {
        startServerSession();
    } catch (const DatabaseError& error) {
        close();
        throw DatabaseError(QStringLiteral("Could not open '%1': %2").arg(shownLocation(uri), error.text()));
    }
}

void Connection::open(const QString& path, Access access)
{
    close();
    if (isServerLocation(path))
        return openServer(path);
    const QFileInfo file(path);
    // SQLite would happily start a new empty database; this program only
    // ever works on a file that is already there.
    if (!file.exists())
        throw DatabaseError(QStringLiteral("Could not find file '%1'.").arg(file.absoluteFilePath()));
    if (file.isDir())
        throw DatabaseError(
            QStringLiteral("'%1' is a folder, not a database file.").arg(file.absoluteFilePath()));

    sqlite3* db = nullptr;
    // No create flag is passed, so SQLite itself also refuses a missing file; the checks above
    // only give clearer messages.
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite can hand back a handle even when opening fails, so it is closed here; closing a
        // null handle does nothing.
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Could not open '%1': %2").arg(file.absoluteFilePath(), reason));
    }
    m_db = db;
    // Writes wait up to 5000 ms for another process's lock before failing with a busy error.
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    // The Persian comparison rules are installed on every opened file before any statement runs on
    // it.
    PersianText::install(m_db);
    try {
        // Reading the schema is what tells a database from any other file.
        execute(QStringLiteral("PRAGMA schema_version"));
        // Every write is on disk when it returns.
        execute(QStringLiteral("PRAGMA synchronous = FULL"));
        // Sorting a whole table by name stays in memory instead of temp files.
        execute(QStringLiteral("PRAGMA temp_store = MEMORY"));
    } catch (const DatabaseError& error) {
        close();
        throw DatabaseError(
            QStringLiteral("Could not open '%1': %2").arg(file.absoluteFilePath(), error.text()));
    }
}

void Connection::close()
{
    if (m_server) {
        PQfinish(m_server);
        m_server = nullptr;
    }
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Connection::execute(const QString& sql)
{
    if (m_server) {
        PGresult* result = PQexec(server(), sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(result);
        const QString reason = ServerQuery::reasonOf(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw DatabaseError(reason);
        return;
    }
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite may give no message, so the connection's last error text is used instead.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

void Connection::beginWriting()
{
    // On SQLite, BEGIN IMMEDIATE takes the write lock at once, so a busy database fails at the
    // start, after the busy timeout, and not partway through the writes.
    execute(m_server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
}

bool Connection::inTransaction() const
{
    // On a server, every state except idle counts as in a transaction, including an active or
    // failed one.
    if (m_server)
        return PQtransactionStatus(m_server) != PQTRANS_IDLE;
    return !sqlite3_get_autocommit(m_db);
}

qint64 Connection::lastInsertedRow() const
{
    if (m_server) {
        // lastval gives the last sequence value this session produced; the result is 0 if there is
        // none or the query fails.
        PGresult* result = PQexec(server(), "SELECT lastval()");
        const qint64 row = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                               ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong()
                               : 0;
        PQclear(result);
        return row;
    }
    return sqlite3_last_insert_rowid(m_db);
}

qint64 Connection::totalChanges() const
{
    // Server connections keep no count, so this always gives 0 for them.
    if (m_server)
        return 0;
    return sqlite3_total_changes64(m_db);
}

QString Connection::path() const
{
    if (m_server)
        return m_location;
    // The path SQLite reports for the main database of this connection.
    return QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
}
