#include "store/ServerStore.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerCall.h"
#include "store/ServerChangeStamp.h"
#include "store/ServerQuery.h"
#include "store/ServerText.h"
#include "store/ServerTextUpgrade.h"
#include "store/UserText.h"

#include <QUrl>
#include <libpq-fe.h>

namespace {

// Why the directory at `location` could not be opened, for the user.
QString notOpened(const QString& location, const QString& reason)
{
    return UserText::pick(
        QStringLiteral("Could not open '%1': %2").arg(location, reason),
        QStringLiteral("دفتر تلفن %1 باز نشد: %2").arg(UserText::leftToRightPart(location), reason));
}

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

QString schemaName()
{
    return QString::fromLatin1(Connection::ServerSchema);
}

} // namespace

QString ServerStore::shownLocation(const QString& location)
{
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

ServerStore::ServerStore(const QString& uri, bool readOnly) : m_location(uri), m_readOnly(readOnly)
{
    // A server that does not answer ends the wait, as an unreachable one does, and a
    // connection whose peer is gone is found within a minute, even while no statement
    // runs; an address that sets these keeps its own.
    const QByteArray timeout = QByteArray::number(Connection::ServerConnectTimeoutSeconds);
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
        throw DatabaseError(notOpened(shownLocation(uri), reason));
    }
    // The server's notices ("already exists, skipping") are not for the user.
    PQsetNoticeProcessor(
        server, [](void*, const char*) {}, nullptr);
    m_server = server;
    try {
        startSession();
        m_notice = ServerTextUpgrade::notice(ServerTextUpgrade::run(m_server, schemaName(), !m_readOnly),
                                             shownLocation(uri));
    } catch (const DatabaseError& error) {
        PQfinish(m_server);
        throw DatabaseError(notOpened(shownLocation(uri), error.text()));
    }
}

ServerStore::~ServerStore()
{
    PQfinish(m_server);
}

void ServerStore::startSession() const
{
    // What the program's statements take for granted, whatever the server's or the
    // database's defaults: literal backslashes in quoted text, UTF-8, read committed,
    // and a time limit for every statement.
    const QByteArray settings =
        "SET client_encoding = 'UTF8'; SET standard_conforming_strings = on; SET DateStyle = 'ISO, YMD'; "
        "SET default_transaction_isolation = 'read committed'; SET statement_timeout = '" +
        QByteArray::number(ServerCall::statementSeconds()) + "s'; " +
        ServerText::searchPathStatement(schemaName()).toUtf8();
    ServerCall::run(m_server, settings);
    // Without USAGE the server skips the schema in the search path, and every table
    // would seem missing.
    const QByteArray schema = Connection::ServerSchema;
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

pg_conn* ServerStore::connection() const
{
    if (PQstatus(m_server) == CONNECTION_BAD) {
        PQreset(m_server);
        if (PQstatus(m_server) != CONNECTION_OK)
            throw DatabaseError(UserText::pick(QStringLiteral("The server could not be reached again: %1"),
                                               QStringLiteral("دوباره به سرور وصل نشد: %1"))
                                    .arg(withoutPasswords(
                                        QString::fromUtf8(PQerrorMessage(m_server)).trimmed(), m_location)));
        startSession();
    }
    return m_server;
}

bool ServerStore::lost() const
{
    return PQstatus(m_server) == CONNECTION_BAD;
}

std::unique_ptr<StatementBackend> ServerStore::prepare(const QString& sql) const
{
    return std::make_unique<ServerQuery>(connection(), sql);
}

void ServerStore::execute(const QString& sql)
{
    pg_conn* server = connection();
    // A change outside a transaction commits in a round trip of its own, as in ServerQuery.
    const bool ownTransaction = ServerCall::changesRows(sql) && PQtransactionStatus(server) == PQTRANS_IDLE;
    if (ownTransaction)
        ServerCall::beginWriting(server);
    try {
        ServerCall::run(server, sql.toUtf8());
    } catch (const DatabaseError&) {
        if (ownTransaction)
            ServerCall::rollBack(server);
        throw;
    }
    if (ownTransaction)
        ServerCall::run(server, "COMMIT");
}

void ServerStore::beginWriting()
{
    ServerCall::beginWriting(connection());
}

bool ServerStore::inTransaction() const
{
    // A lost connection holds no transaction: the server rolled it back, and a
    // ROLLBACK would only wait for a new connection.
    const PGTransactionStatusType status = PQtransactionStatus(m_server);
    return status != PQTRANS_IDLE && status != PQTRANS_UNKNOWN;
}

qint64 ServerStore::lastInsertedRow() const
{
    PGresult* result = ServerCall::exec(connection(), "SELECT lastval()");
    const qint64 row = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1
                           ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong()
                           : 0;
    PQclear(result);
    return row;
}

QByteArray ServerStore::readCounter() const
{
    PGresult* result = ServerCall::exec(connection(), ServerChangeStamp::readStatement(schemaName()));
    const bool read = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    const QByteArray stamp = read ? "c" + QByteArray(PQgetvalue(result, 0, 0)) : QByteArray();
    PQclear(result);
    return stamp;
}

bool ServerStore::addCounter() const
{
    if (m_readOnly)
        return false;
    pg_conn* server = connection();
    try {
        // Under the program's write lock: of two desks adding it at once, the second
        // finds it made.
        ServerCall::beginWriting(server);
        for (const QString& statement : ServerChangeStamp::createStatements(schemaName()))
            ServerCall::run(server, statement.toUtf8());
        ServerCall::run(server, "COMMIT");
        return true;
    } catch (const DatabaseError&) {
        ServerCall::rollBack(server);
        return false;
    }
}

QByteArray ServerStore::changeStamp() const
{
    if (!m_withoutCounter) {
        QByteArray stamp = readCounter();
        if (stamp.isEmpty() && !lost()) {
            // A directory made before the counter: given it when this role may.
            addCounter();
            stamp = readCounter();
        }
        if (!stamp.isEmpty() || lost())
            return stamp;
        m_withoutCounter = true;
    }
    // The server's snapshot names every transaction committed and every one still
    // running, in any database of the server, so it changes with each commit of any desk.
    PGresult* snapshot = ServerCall::exec(connection(), "SELECT pg_current_snapshot()::text");
    const bool read = PQresultStatus(snapshot) == PGRES_TUPLES_OK && PQntuples(snapshot) == 1;
    const QByteArray stamp = read ? "s" + QByteArray(PQgetvalue(snapshot, 0, 0)) : QByteArray();
    PQclear(snapshot);
    return stamp;
}

void ServerStore::backUpInto(const QString&)
{
    // A file's pages are not a server's: its rows go into a new file instead.
    throw DatabaseError(QStringLiteral("A server's directory is backed up row by row, not page by page"));
}

void ServerStore::restoreFrom(const QString&)
{
    throw DatabaseError(QStringLiteral("A server's directory is not restored from a file's pages"));
}
