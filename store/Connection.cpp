#include "store/Connection.h"

#include "store/DatabaseError.h"
#include "store/FileStoreError.h"
#include "store/PersianText.h"
#include "store/ServerCall.h"
#include "store/ServerQuery.h"
#include "store/ServerText.h"
#include "store/Statement.h"
#include "store/UserText.h"

#include <QFileInfo>
#include <QUrl>
#include <libpq-fe.h>
#include <sqlite3.h>

Connection::~Connection()
{
    close();
}

namespace {

// Where a server location hides a password: after "user:" in "user:password@", and in
// the query's password= and sslpassword=, whatever the percent-encoding of the name.
struct Secret
{
    qsizetype start;
    qsizetype length;
};

QList<Secret> secretsOf(const QString& location)
{
    QList<Secret> secrets;
    const qsizetype authority = location.indexOf(QLatin1String("://")) + 3;
    // As libpq reads it: credentials end at an '@' before the first '/'.
    qsizetype end = authority;
    while (end < location.size() && location[end] != u'@' && location[end] != u'/')
        ++end;
    qsizetype queryFrom = authority;
    if (end < location.size() && location[end] == u'@') {
        const qsizetype colon = location.indexOf(u':', authority);
        if (colon >= 0 && colon < end)
            secrets.append({colon + 1, end - colon - 1});
        queryFrom = end + 1;
    }
    const qsizetype query = location.indexOf(u'?', queryFrom);
    if (query < 0)
        return secrets;
    for (qsizetype start = query + 1; start <= location.size();) {
        qsizetype stop = location.indexOf(u'&', start);
        if (stop < 0)
            stop = location.size();
        const qsizetype equals = location.indexOf(u'=', start);
        if (equals >= 0 && equals < stop) {
            const QString name =
                QUrl::fromPercentEncoding(location.mid(start, equals - start).toUtf8()).trimmed().toLower();
            if (name == QLatin1String("password") || name == QLatin1String("sslpassword"))
                secrets.append({start, stop - start});
        }
        start = stop + 1;
    }
    return secrets;
}

// A text that may repeat parts of the location (libpq quotes a malformed value)
// without any password in it.
QString withoutPasswords(QString text, const QString& location)
{
    if (!Connection::isServerLocation(location))
        return text;
    for (const Secret& secret : secretsOf(location)) {
        QString value = location.mid(secret.start, secret.length);
        value = value.mid(value.indexOf(u'=') + 1);
        for (const QString& form : {value, QUrl::fromPercentEncoding(value.toUtf8())}) {
            if (!form.isEmpty())
                text.replace(form, QLatin1String("***"));
        }
    }
    return text;
}

} // namespace

void Connection::startServerSession() const
{
    // What the program's statements take for granted, whatever the server's or the
    // database's defaults: literal backslashes in quoted text, UTF-8, read committed,
    // and a time limit for every statement.
    const QByteArray settings =
        "SET client_encoding = 'UTF8'; SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD'; "
        "SET default_transaction_isolation = 'read committed'; SET statement_timeout = '" +
        QByteArray::number(ServerCall::statementSeconds()) + "s'; " +
        ServerText::searchPathStatement(QString::fromLatin1(ServerSchema)).toUtf8();
    ServerCall::run(m_server, settings);
    // Without USAGE the server skips the schema in the search path, and every table
    // would seem missing.
    const QByteArray schema = ServerSchema;
    PGresult* usage =
        ServerCall::exec(m_server, "SELECT current_user FROM pg_catalog.pg_namespace WHERE nspname = '" +
                                       schema + "' AND NOT has_schema_privilege(oid, 'USAGE')");
    const QString role = PQresultStatus(usage) == PGRES_TUPLES_OK && PQntuples(usage) == 1
                             ? QString::fromUtf8(PQgetvalue(usage, 0, 0))
                             : QString();
    PQclear(usage);
    if (!role.isEmpty())
        throw DatabaseError(UserText::pick(
            QStringLiteral(
                "the role \"%1\" lacks the right USAGE on the schema \"%2\" that holds the directory's "
                "tables; its owner grants it: GRANT USAGE ON SCHEMA %2 TO \"%1\"")
                .arg(role, QLatin1String(schema)),
            (QStringLiteral("نقش «%1» اجازه USAGE بر طرح «%2» را ندارد، ") +
             QStringLiteral("طرحی که جدول‌های دفترچه در آن است؛ ") +
             QStringLiteral("صاحب طرح آن را می‌دهد: GRANT USAGE ON SCHEMA %2 TO \"%1\""))
                .arg(role, QLatin1String(schema))));
}

pg_conn* Connection::server() const
{
    if (m_server && PQstatus(m_server) == CONNECTION_BAD) {
        PQreset(m_server);
        if (PQstatus(m_server) != CONNECTION_OK)
            throw DatabaseError(UserText::pick(QStringLiteral("The server could not be reached again: %1"),
                                               QStringLiteral("دوباره به سرور وصل نشد: %1"))
                                    .arg(withoutPasswords(
                                        QString::fromUtf8(PQerrorMessage(m_server)).trimmed(), m_location)));
        startServerSession();
    }
    return m_server;
}

bool Connection::lost() const
{
    return m_server && PQstatus(m_server) == CONNECTION_BAD;
}

QByteArray Connection::changeStamp() const
{
    try {
        if (isServer()) {
            // The server's snapshot names every transaction committed and every one still
            // running, so it changes with each commit of any desk.
            if (inTransaction())
                return {};
            Statement snapshot(*this, QStringLiteral("SELECT pg_current_snapshot()::text"));
            return snapshot.step() ? snapshot.bytes(0) : QByteArray();
        }
        // data_version counts what other connections committed; total_changes what this one wrote.
        Statement version(m_db, QStringLiteral("PRAGMA data_version"));
        if (!version.step())
            return {};
        return QByteArray::number(version.integer(0)) + ':' + QByteArray::number(totalChanges());
    } catch (const DatabaseError&) {
        return {};
    }
}

bool Connection::isServerLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

QString Connection::shownLocation(const QString& location)
{
    if (!isServerLocation(location))
        return location;
    QString shown = location;
    const QList<Secret> secrets = secretsOf(location);
    // From the end, so that the earlier positions stay right.
    for (auto secret = secrets.crbegin(); secret != secrets.crend(); ++secret) {
        qsizetype start = secret->start;
        qsizetype length = secret->length;
        if (location[start - 1] == u':') {
            // "user:password@" becomes "user@".
            --start;
            ++length;
        } else if (start + length < location.size()) {
            ++length; // the '&' after it
        } else {
            --start; // the '?' or '&' before it
            ++length;
        }
        shown.remove(start, length);
    }
    // A query of passwords alone leaves nothing after its '?'.
    if (shown.endsWith(u'?'))
        shown.chop(1);
    return shown;
}

void Connection::openServer(const QString& uri)
{
    // A server that does not answer ends the wait, as an unreachable one does, and a
    // connection whose peer is gone is found within a minute, even while no statement
    // runs; an address that sets these keeps its own.
    const QByteArray timeout = QByteArray::number(ServerConnectTimeoutSeconds);
    const QByteArray unacknowledged = QByteArray::number(ServerCall::answerSeconds() * 1000);
    const QByteArray address = uri.toUtf8();
    const char* keywords[] = {
        "connect_timeout",  "keepalives",       "keepalives_idle", "keepalives_interval",
        "keepalives_count", "tcp_user_timeout", "dbname",          nullptr};
    const char* values[] = {timeout.constData(), "1",    "30", "10", "3", unacknowledged.constData(),
                            address.constData(), nullptr};
    pg_conn* server = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(server) != CONNECTION_OK) {
        const QString reason = withoutPasswords(QString::fromUtf8(PQerrorMessage(server)).trimmed(), uri);
        PQfinish(server);
        throw DatabaseError(QStringLiteral("Could not open '%1': %2").arg(shownLocation(uri), reason));
    }
    // The server's notices ("already exists, skipping") are not for the user.
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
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
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db,
                        access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("Could not open '%1': %2").arg(file.absoluteFilePath(), reason));
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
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
        pg_conn* connection = server();
        // A change outside a transaction commits in a round trip of its own, as in ServerQuery.
        const bool ownTransaction =
            ServerCall::changesRows(sql) && PQtransactionStatus(connection) == PQTRANS_IDLE;
        if (ownTransaction)
            ServerCall::beginWriting(connection);
        try {
            ServerCall::run(connection, sql.toUtf8());
        } catch (const DatabaseError&) {
            if (ownTransaction)
                ServerCall::rollBack(connection);
            throw;
        }
        if (ownTransaction)
            ServerCall::run(connection, "COMMIT");
        return;
    }
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        throw DatabaseError(FileStoreError::reason(m_db));
    }
}

void Connection::beginWriting()
{
    if (m_server)
        return ServerCall::beginWriting(server());
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Connection::inTransaction() const
{
    if (m_server) {
        // A lost connection holds no transaction: the server rolled it back, and a
        // ROLLBACK would only wait for a new connection.
        const PGTransactionStatusType status = PQtransactionStatus(m_server);
        return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
    }
    return !sqlite3_get_autocommit(m_db);
}

qint64 Connection::lastInsertedRow() const
{
    if (m_server) {
        PGresult* result = ServerCall::exec(server(), "SELECT lastval()");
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
    if (m_server)
        return 0;
    return sqlite3_total_changes64(m_db);
}

QString Connection::path() const
{
    if (m_server)
        return m_location;
    return QString::fromUtf8(sqlite3_db_filename(m_db, "main"));
}
