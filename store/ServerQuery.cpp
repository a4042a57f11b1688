/*
 * Runs one statement through libpq's prepared statements. The constructor rewrites ? and :name
 * into $n and prepares the text under a process-unique name. bind keeps a text form of each value.
 * The first step executes the statement and fetches every row, and later steps only move the row
 * index. Column names and origins come from the server's description of the prepared statement, so
 * they can be read before any step. Every failure goes through fail, which throws DatabaseError.
 */
#include "store/ServerQuery.h"

#include "store/DatabaseError.h"
#include "store/ServerCall.h"
#include "store/UserText.h"

#include <QRegularExpression>
#include <atomic>
#include <libpq-fe.h>

namespace {

// The server's type numbers of the columns read as numbers or bytes.
constexpr Oid BooleanType = 16;
constexpr Oid ByteaType = 17;
constexpr Oid BigintType = 20;
constexpr Oid SmallintType = 21;
constexpr Oid IntegerType = 23;
constexpr Oid OidType = 26;
constexpr Oid RealType = 700;
constexpr Oid DoubleType = 701;
constexpr Oid NumericType = 1700;

// One atomic counter serves every ServerQuery, even across threads, so no prepared name repeats.
// The first name is phonebook_1.
QByteArray uniqueName()
{
    static std::atomic<quint64> next{0};
    return "phonebook_" + QByteArray::number(++next);
}

// The program's parameters, ? and :name, as the server's $1, $2...; a name used
// twice is one parameter. Quoted texts and names and :: casts are left alone.
QByteArray serverParameters(const QString& sql, QStringList& names)
{
    QString out;
    out.reserve(sql.size() + 8);
    int positional = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // A quoted run is copied up to its closing quote, or to the end if it has none. A doubled
        // quote in 'it''s' is read as two adjacent runs, and the output is unchanged.
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'?') {
            // A positional parameter is listed as "?1", "?2"…, and no :name can equal that. So
            // "a=? AND b=:x AND c=?" becomes $1, $2, $3, and the names end as "", "x", "".
            names << QStringLiteral("?%1").arg(++positional);
            out += u'$' + QString::number(names.size());
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_') &&
                   (i == 0 || sql[i - 1] != u':')) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql[end].isLetterOrNumber() || sql[end] == u'_'))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            // A repeated name reuses its slot, so ":id OR parent=:id" sends a single $1.
            qsizetype index = names.indexOf(name);
            if (index < 0) {
                names << name;
                index = names.size() - 1;
            }
            out += u'$' + QString::number(index + 1);
            // The index is set to end - 1 because the loop's ++i then lands on the first character
            // after the name.
            i = end - 1;
        } else {
            out += c;
        }
    }
    // Positional parameters have no name for the callers.
    for (QString& name : names) {
        if (name.startsWith(u'?'))
            name.clear();
    }
    return out.toUtf8();
}

QString serverText(pg_conn* server)
{
    // PQerrorMessage ends in a newline, and trimming removes it.
    return QString::fromUtf8(PQerrorMessage(server)).trimmed();
}

} // namespace

QString ServerQuery::reasonOf(const pg_result* result)
{
    // The server's "canceling statement due to statement timeout" says nothing of the effect.
    if (qstrcmp(PQresultErrorField(result, PG_DIAG_SQLSTATE), "57014") == 0) {
        const QString seconds = QString::number(ServerCall::statementSeconds());
        return UserText::pick(
            QStringLiteral(
                "The server ended the statement at its time limit of %1 seconds; nothing was written.")
                .arg(seconds),
            (QStringLiteral("سرور کار را در پایان زمان %1 ثانیه‌ای ") +
             QStringLiteral("آن متوقف کرد؛ چیزی نوشته نشد."))
                .arg(UserText::persianDigits(seconds)));
    }
    // When the server gives no primary message, the whole report is used instead, trimmed.
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary && *primary)
        return QString::fromUtf8(primary);
    return QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
}

ServerQuery::ServerQuery(pg_conn* server, const QString& sql) : m_server(server)
{
    // An empty or blank text is refused before any round trip to the server.
    if (sql.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("The statement text is empty"));
    const QByteArray text = serverParameters(sql, m_parameterNames);
    // There is one value slot per distinct parameter: three ? and :id used twice make four slots.
    m_values.resize(m_parameterNames.size());
    m_name = uniqueName();
    m_changesRows = ServerCall::changesRows(sql);
    m_sql = sql;
    PGresult* prepared = ServerCall::prepare(m_server, m_name, text);
    const bool ok = PQresultStatus(prepared) == PGRES_COMMAND_OK;
    const QString reason = ok ? QString() : reasonOf(prepared);
    // The result is freed before fail, because fail throws and never returns.
    PQclear(prepared);
    if (!ok) {
        // As a file says it, so that a user sees the same text from both stores.
        if (reason.contains(QLatin1String("cannot insert multiple commands")))
            fail(QStringLiteral("The statement text holds more than one statement"));
        fail(reason.isEmpty() ? serverText(m_server) : reason);
    }
}

ServerQuery::~ServerQuery()
{
    // PQclear accepts null, so these calls are harmless before the first run.
    PQclear(m_result);
    PQclear(m_description);
    // On a broken connection the server session, and its prepared statement with it, is already
    // gone.
    if (PQstatus(m_server) != CONNECTION_OK)
        return;
    try {
        // Any DatabaseError is swallowed, because a destructor must not throw.
        PQclear(ServerCall::exec(m_server, "DEALLOCATE " + m_name));
    } catch (const DatabaseError&) {
        // The connection is closed, and the statement with it.
    }
}

void ServerQuery::fail(const QString& reason) const
{
    // Lost-connection errors get their own wording. simplified() folds the server's multi-line
    // text into one line.
    if (PQstatus(m_server) == CONNECTION_BAD)
        throw DatabaseError(
            UserText::pick(QStringLiteral("The connection to the server was lost (%1); the next "
                                          "operation connects again."),
                           QStringLiteral("پیوند با سرور از دست رفت (%1)؛ کار بعدی دوباره وصل "
                                          "می‌شود."))
                .arg(reason.simplified()));
    throw DatabaseError(reason);
}

void ServerQuery::bind(int index, const QVariant& value)
{
    // Parameters are numbered from 1, so with three slots only 1 to 3 are accepted.
    if (index < 1 || index > m_values.size())
        fail(QStringLiteral("column index out of range"));
    // An empty slot is sent as a null pointer in run, which is SQL NULL.
    if (value.isNull() || !value.isValid()) {
        m_values[index - 1].reset();
    } else if (value.typeId() == QMetaType::QByteArray) {
        // Bytes go as the server's hex form of bytea.
        m_values[index - 1] = "\\x" + value.toByteArray().toHex();
    } else if (value.typeId() == QMetaType::Bool) {
        // The server accepts '1' and '0' as input for both boolean and integer parameters.
        m_values[index - 1] = value.toBool() ? QByteArray("1") : QByteArray("0");
    } else {
        m_values[index - 1] = value.toString().toUtf8();
    }
}

void ServerQuery::run()
{
    // Pointers into m_values stay valid for the call, because nothing changes m_values until it
    // returns.
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const std::optional<QByteArray>& value : m_values) {
        values.push_back(value ? value->constData() : nullptr);
        lengths.push_back(value ? int(value->size()) : 0);
    }
    // A change outside a transaction gets one of its own, committed in a round trip
    // of its own: a connection lost before the commit leaves nothing written.
    const bool ownTransaction = m_changesRows && PQtransactionStatus(m_server) == PQTRANS_IDLE;
    if (ownTransaction)
        ServerCall::beginWriting(m_server);
    m_result = ServerCall::execPrepared(m_server, m_name, int(values.size()), values.data(), lengths.data());
    const ExecStatusType status = PQresultStatus(m_result);
    // A SELECT ends in TUPLES_OK and an UPDATE ends in COMMAND_OK; any other status is a failure.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const QString reason = reasonOf(m_result);
        PQclear(m_result);
        // m_result is reset to null so that a later step runs again and does not read a failed
        // result.
        m_result = nullptr;
        if (ownTransaction)
            ServerCall::rollBack(m_server);
        // Only a reason the server actually gave is checked for a missing right.
        fail(reason.isEmpty() ? serverText(m_server) : withMissingRight(reason));
    }
    if (ownTransaction)
        commit();
    // PQcmdTuples gives an empty string when the command reports no count, and toInt reads that as
    // 0.
    m_changes = QByteArray(PQcmdTuples(m_result)).toInt();
    // The row index starts at -1 so that the first step moves to row 0.
    m_row = -1;
}

QString ServerQuery::withMissingRight(const QString& reason) const
{
    // The server names the table it refused but not the right the role lacks: of the
    // rights this statement uses, those the role does not have on that table.
    static const QRegularExpression denied(QStringLiteral("^permission denied for table (\\S+)$"));
    const QRegularExpressionMatch match = denied.match(reason);
    if (!match.hasMatch())
        return reason;
    static const QRegularExpression command(QStringLiteral("^\\s*(\\w+)"));
    // The statement's first word picks which rights to check. "  update phone …" gives
    // {UPDATE,SELECT}, and WITH or SELECT gives {SELECT}.
    const QString kind = command.match(m_sql).captured(1).toUpper();
    const QByteArray used = kind == QLatin1String("INSERT")   ? "{INSERT}"
                            : kind == QLatin1String("UPDATE") ? "{UPDATE,SELECT}"
                            : kind == QLatin1String("DELETE") ? "{DELETE,SELECT}"
                                                              : "{SELECT}";
    const QByteArray table = match.captured(1).toUtf8();
    const char* values[] = {table.constData(), used.constData()};
    // The table and the rights go as parameters, so the table name is never spliced into the SQL.
    // string_agg over no rows yields NULL, which means the role holds every right checked.
    PGresult* rights =
        ServerCall::execParams(m_server,
                               "SELECT current_user, string_agg(r, ', ') FROM unnest($2::text[]) AS r "
                               "WHERE NOT has_table_privilege($1, r)",
                               2, values);
    const bool known =
        PQresultStatus(rights) == PGRES_TUPLES_OK && PQntuples(rights) == 1 && !PQgetisnull(rights, 0, 1);
    const QString role = known ? QString::fromUtf8(PQgetvalue(rights, 0, 0)) : QString();
    const QString lacking = known ? QString::fromUtf8(PQgetvalue(rights, 0, 1)) : QString();
    PQclear(rights);
    // Either the lookup failed or nothing is lacking, so the server's reason is returned
    // unchanged.
    if (!known)
        return reason;
    // A finished example: "permission denied for table phone: the role "desk" lacks the right
    // UPDATE, SELECT on it".
    return UserText::pick(QStringLiteral("%1: the role \"%2\" lacks the right %3 on it"),
                          QStringLiteral("%1: نقش «%2» اجازه %3 را بر آن ندارد"))
        .arg(reason, role, lacking);
}

void ServerQuery::commit()
{
    PGresult* committed = nullptr;
    try {
        committed = ServerCall::exec(m_server, "COMMIT");
    } catch (const DatabaseError&) {
        // Rows of a transaction that did not commit are dropped before the error is passed on.
        PQclear(m_result);
        m_result = nullptr;
        throw;
    }
    const bool ok = PQresultStatus(committed) == PGRES_COMMAND_OK;
    // reasonOf is called only on a result that exists.
    const QString reason = committed ? reasonOf(committed) : QString();
    PQclear(committed);
    if (!ok) {
        PQclear(m_result);
        m_result = nullptr;
        fail(reason.isEmpty() ? serverText(m_server) : reason);
    }
}

bool ServerQuery::step()
{
    // Only the first step goes to the server; later steps walk the rows already fetched.
    if (!m_result)
        run();
    ++m_row;
    // With two rows, the steps return true, true, false. A command that returns no rows gives
    // false on the first step.
    return m_row < PQntuples(m_result);
}

void ServerQuery::reset()
{
    PQclear(m_result);
    m_result = nullptr;
    m_row = -1;
    // Bound values are cleared as well, so each one must be bound again, or it goes as NULL. The
    // statement stays prepared.
    for (std::optional<QByteArray>& value : m_values)
        value.reset();
}

pg_result* ServerQuery::description() const
{
    // After a run, the result describes its own columns, which saves a round trip.
    if (m_result)
        return m_result;
    if (!m_description) {
        m_description = ServerCall::describePrepared(m_server, m_name);
        // A failed description is freed and reset to null before fail, so a later call asks the
        // server again.
        if (PQresultStatus(m_description) != PGRES_COMMAND_OK) {
            const QString reason = reasonOf(m_description);
            PQclear(m_description);
            m_description = nullptr;
            fail(reason.isEmpty() ? serverText(m_server) : reason);
        }
    }
    return m_description;
}

int ServerQuery::columnCount() const
{
    return PQnfields(description());
}

bool ServerQuery::isNull(int column) const
{
    // A value reads as null before the first step, after the last row, or when nothing has run.
    return !m_result || m_row < 0 || m_row >= PQntuples(m_result) || PQgetisnull(m_result, m_row, column);
}

QVariant ServerQuery::value(int column) const
{
    if (isNull(column))
        return {};
    const char* text = PQgetvalue(m_result, m_row, column);
    const int length = PQgetlength(m_result, m_row, column);
    // Values arrive in text form, so numbers are parsed from their text. fromRawData reads
    // m_result's memory without copying it.
    switch (PQftype(m_result, column)) {
    case BooleanType:
        // As a file gives a comparison: 1 or 0.
        return qint64(text[0] == 't' ? 1 : 0);
    case BigintType:
    case SmallintType:
    case IntegerType:
    case OidType:
        return QByteArray::fromRawData(text, length).toLongLong();
    case RealType:
    case DoubleType:
    case NumericType:
        return QByteArray::fromRawData(text, length).toDouble();
    case ByteaType: {
        size_t size = 0;
        // PQunescapeBytea turns the server's text form back into raw bytes in memory that libpq
        // allocates. That memory is copied and then freed with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        const QByteArray copy(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return copy;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

QByteArrayView ServerQuery::utf8(int column) const
{
    if (isNull(column))
        return {};
    // The view points into m_result, so it is valid only until reset, the next run or destruction.
    return {PQgetvalue(m_result, m_row, column), PQgetlength(m_result, m_row, column)};
}

QString ServerQuery::columnName(int column) const
{
    return QString::fromUtf8(PQfname(description(), column));
}

const ServerQuery::Origin& ServerQuery::origin(int column) const
{
    // readOrigins enters every column, so after the first call the catalog is not asked again
    // while any column exists.
    if (m_origins.isEmpty())
        readOrigins();
    // Columns computed from expressions, and indexes with no entry, share this empty Origin.
    static const Origin computed;
    const auto found = m_origins.constFind(column);
    return found == m_origins.constEnd() ? computed : *found;
}

void ServerQuery::readOrigins() const
{
    // Every column read from a table, asked of the catalog in one round trip.
    QByteArrayList columns, tables, tableColumns;
    for (int column = 0; column < PQnfields(description()); ++column) {
        // An expression column has no table (InvalidOid) and column number 0, so it is skipped
        // below.
        const Oid table = PQftable(description(), column);
        const int tableColumn = PQftablecol(description(), column);
        // Each column gets a blank entry first, so columns the catalog does not return stay blank.
        m_origins.insert(column, Origin());
        if (table == InvalidOid || tableColumn <= 0)
            continue;
        columns << QByteArray::number(column);
        tables << QByteArray::number(table);
        tableColumns << QByteArray::number(tableColumn);
    }
    if (columns.isEmpty())
        return;
    // Three parallel array literals are built, such as "{0,2}" for the column indexes, with tables
    // and table columns in the same order.
    const QByteArray columnList = '{' + columns.join(',') + '}';
    const QByteArray tableList = '{' + tables.join(',') + '}';
    const QByteArray tableColumnList = '{' + tableColumns.join(',') + '}';
    const char* values[] = {columnList.constData(), tableList.constData(), tableColumnList.constData()};
    PGresult* catalog = ServerCall::execParams(
        m_server,
        "SELECT n.col, c.relname, a.attname, upper(format_type(a.atttypid, a.atttypmod)), "
        "a.attidentity <> '' OR a.attgenerated <> '' "
        "FROM unnest($1::int[], $2::oid[], $3::int[]) AS n(col, tbl, num) "
        "JOIN pg_catalog.pg_class c ON c.oid = n.tbl "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = n.num",
        3, values);
    // If the catalog query fails, the origins stay blank and nothing is thrown.
    if (PQresultStatus(catalog) == PGRES_TUPLES_OK) {
        for (int row = 0; row < PQntuples(catalog); ++row) {
            // The first field gives back the result's column index, so the rows may arrive in any
            // order.
            Origin& origin = m_origins[QByteArray(PQgetvalue(catalog, row, 0)).toInt()];
            origin.table = QString::fromUtf8(PQgetvalue(catalog, row, 1));
            origin.column = QString::fromUtf8(PQgetvalue(catalog, row, 2));
            origin.type = QString::fromUtf8(PQgetvalue(catalog, row, 3));
            origin.identity = PQgetvalue(catalog, row, 4)[0] == 't';
        }
    }
    PQclear(catalog);
}

QString ServerQuery::originTable(int column) const
{
    // These four accessors all read the same cached Origin.
    return origin(column).table;
}

QString ServerQuery::originColumn(int column) const
{
    return origin(column).column;
}

QString ServerQuery::declaredType(int column) const
{
    return origin(column).type;
}

bool ServerQuery::isRowIdentity(int column) const
{
    return origin(column).identity;
}
