/*
 * Reads which version of the Persian text rules a directory's schema records and, when it is older
 * than ServerText::RulesVersion and the role may, brings it up to date in one transaction. The
 * functions are replaced, a second collation is made, every column on the old nocase is moved to
 * it one table at a time, the old collation is dropped and the new one renamed, and the version is
 * recorded. run turns every DatabaseError into a Result, and notice turns a NotAllowed or Failed
 * result into a message naming the command that tries again.
 */
#include "store/ServerTextUpgrade.h"

#include "store/DatabaseError.h"
#include "store/ServerCall.h"
#include "store/ServerQuery.h"
#include "store/ServerText.h"
#include "store/UserText.h"

#include <QList>
#include <QStringList>
#include <libpq-fe.h>

namespace {

// The rows of a query, each a list of its columns' texts; throws DatabaseError.
QList<QStringList> rowsOf(pg_conn* server, const QString& sql)
{
    // A null result carries no reason of its own, so the connection's message is taken instead.
    PGresult* result = ServerCall::exec(server, sql.toUtf8());
    if (!result)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(server)).trimmed());
    // Anything other than rows is an error, including a statement that returns none; the result is
    // freed before throwing.
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString reason = ServerQuery::reasonOf(result);
        PQclear(result);
        throw DatabaseError(reason);
    }
    QList<QStringList> rows;
    // PQgetvalue gives an empty string for a NULL, so a NULL reads as empty text; version relies
    // on this for max() over an empty table.
    for (int row = 0; row < PQntuples(result); ++row) {
        QStringList columns;
        for (int column = 0; column < PQnfields(result); ++column)
            columns << QString::fromUtf8(PQgetvalue(result, row, column));
        rows << columns;
    }
    PQclear(result);
    return rows;
}

void execute(pg_conn* server, const QString& sql)
{
    ServerCall::run(server, sql.toUtf8());
}

// Inner double quotes are doubled and the name's case is kept as it stands.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Only single quotes are doubled; backslashes are left as they are.
QString literal(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// The collation nocase of the schema, by its number, in a query.
QString collationOid(const QString& schema)
{
    // The subquery is NULL when the schema has no nocase, so IS NOT NULL tests that it exists, and
    // attcollation = NULL matches no column.
    return QStringLiteral("(SELECT c.oid FROM pg_catalog.pg_collation c JOIN pg_catalog.pg_namespace n ON "
                          "n.oid = c.collnamespace WHERE n.nspname = %1 AND c.collname = 'nocase')")
        .arg(literal(schema));
}

// The columns of tables that use the schema's collation nocase: the table, the
// column and its type, each as a statement names it.
QString collatedColumnsQuery(const QString& schema)
{
    // attnum > 0 leaves out system columns. Partitions are left out because altering the
    // partitioned parent carries over to them. Ordering by table lets upgrade group consecutive
    // rows by table.
    return QStringLiteral(
               "SELECT pg_catalog.quote_ident(n.nspname) || '.' || pg_catalog.quote_ident(r.relname), "
               "pg_catalog.quote_ident(a.attname), pg_catalog.format_type(a.atttypid, a.atttypmod) "
               "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class r ON r.oid = a.attrelid "
               "JOIN pg_catalog.pg_namespace n ON n.oid = r.relnamespace "
               "WHERE a.attcollation = %1 AND a.attnum > 0 AND NOT a.attisdropped "
               "AND r.relkind IN ('r', 'p') AND NOT r.relispartition ORDER BY r.oid, a.attnum")
        .arg(collationOid(schema));
}

} // namespace

int ServerTextUpgrade::version(pg_conn* server, const QString& schema)
{
    // to_regclass takes the quoted name as text and gives NULL rather than an error when no such
    // table exists.
    const QString table = quoted(schema) + QStringLiteral(".textrules");
    const QStringList found =
        rowsOf(server, QStringLiteral("SELECT pg_catalog.to_regclass(%1) IS NOT NULL, %2 IS NOT NULL")
                           .arg(literal(table), collationOid(schema)))
            .value(0);
    // Table with version 2 gives 2; table with no row gives 1; no table but a nocase collation
    // gives 1; neither gives 0, meaning there is no directory.
    if (found.value(0) == u"t") {
        const QString recorded =
            rowsOf(server, QStringLiteral("SELECT max(version) FROM %1").arg(table)).value(0).value(0);
        return recorded.isEmpty() ? ServerText::UnrecordedVersion : recorded.toInt();
    }
    return found.value(1) == u"t" ? ServerText::UnrecordedVersion : 0;
}

ServerTextUpgrade::Result ServerTextUpgrade::run(pg_conn* server, const QString& schema, bool mayWrite)
{
    try {
        const int found = version(server, schema);
        if (found == 0)
            return {Outcome::NoDirectory, {}};
        // A recorded version above the program's also counts as current.
        if (found >= ServerText::RulesVersion)
            return {Outcome::Current, {}};
        // Whoever owns every table that uses the collation, the collation and the
        // functions, and may create in the schema; a superuser too.
        const QStringList rights =
            rowsOf(
                server,
                QStringLiteral(
                    "SELECT (SELECT pg_catalog.string_agg(DISTINCT pg_catalog.quote_ident("
                    "pg_catalog.pg_get_userbyid(r.relowner)), ', ') FROM pg_catalog.pg_class r "
                    "WHERE r.oid IN (SELECT a.attrelid FROM pg_catalog.pg_attribute a WHERE a.attcollation = "
                    "%2)), pg_catalog.has_schema_privilege(%1, 'CREATE') "
                    "AND NOT EXISTS (SELECT FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class r ON "
                    "r.oid = a.attrelid WHERE a.attcollation = %2 AND NOT pg_catalog.pg_has_role(r.relowner, "
                    "'USAGE')) "
                    "AND NOT EXISTS (SELECT FROM pg_catalog.pg_collation c WHERE c.oid = %2 AND NOT "
                    "pg_catalog.pg_has_role(c.collowner, 'USAGE')) "
                    "AND NOT EXISTS (SELECT FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON "
                    "n.oid "
                    "= p.pronamespace WHERE n.nspname = %1 AND p.proname IN ('digits', "
                    "'persian_like_regex', 'persian_like', 'persian_not_like') AND NOT "
                    "pg_catalog.pg_has_role(p.proowner, 'USAGE'))")
                    .arg(literal(schema), collationOid(schema)))
                .value(0);
        // Column 0 lists the owning roles for the message. Column 1 is "t" only if the role may
        // create in the schema and is a member of every owner of the collated tables, the
        // collation and the four functions.
        if (!mayWrite || rights.value(1) != u"t")
            return {Outcome::NotAllowed, rights.value(0)};
        ServerCall::beginWriting(server);
        try {
            // Another desk may have upgraded while this one waited for the lock.
            if (version(server, schema) < ServerText::RulesVersion)
                upgrade(server, schema);
            // The recheck, the upgrade and the commit all run under the lock that beginWriting
            // takes.
            ServerCall::run(server, "COMMIT");
        } catch (const DatabaseError&) {
            // Rolling back on any failure leaves the old rules whole; the error is then caught
            // below as Failed.
            ServerCall::rollBack(server);
            throw;
        }
        return {Outcome::Upgraded, {}};
    } catch (const DatabaseError& error) {
        // The directory stays usable with the older rules; only the notice reports the reason.
        return {Outcome::Failed, error.text()};
    }
}

void ServerTextUpgrade::upgrade(pg_conn* server, const QString& schema)
{
    // Replaced in place, so the operators ~~ and !~~ keep calling them.
    for (const QString& statement : ServerText::replaceFunctionStatements(schema))
        execute(server, statement);
    // The new collation needs another name while columns still use nocase, which cannot be dropped
    // before they move.
    const QString next = QStringLiteral("nocase_upgraded");
    execute(server, ServerText::collationStatement(schema, next));
    // One ALTER TABLE a table, so that each is rewritten and its indexes rebuilt once.
    QStringList tables;
    QList<QStringList> changes;
    for (const QStringList& column : rowsOf(server, collatedColumnsQuery(schema))) {
        // Rows (a,x), (a,y), (b,z) give "ALTER TABLE a ALTER COLUMN x …, ALTER COLUMN y …" and one
        // statement for b. This depends on the query's ORDER BY r.oid.
        if (tables.isEmpty() || tables.last() != column[0]) {
            tables << column[0];
            changes << QStringList();
        }
        // The type from format_type is given back unchanged, so only the collation changes.
        changes.last() << QStringLiteral("ALTER COLUMN %1 TYPE %2 COLLATE %3.%4")
                              .arg(column[1], column[2], quoted(schema), next);
    }
    for (qsizetype i = 0; i < tables.size(); ++i)
        execute(server,
                QStringLiteral("ALTER TABLE %1 %2").arg(tables[i], changes[i].join(QStringLiteral(", "))));
    // Without CASCADE: whatever else uses the old collation stops the upgrade.
    execute(server, QStringLiteral("DROP COLLATION %1.nocase").arg(quoted(schema)));
    // After the rename, statements saying "collate nocase" find the new rules unchanged.
    execute(server, QStringLiteral("ALTER COLLATION %1.%2 RENAME TO nocase").arg(quoted(schema), next));
    // These delete any older record and insert RulesVersion.
    for (const QString& statement : ServerText::recordStatements(schema))
        execute(server, statement);
    const QString stamp = quoted(schema) + QStringLiteral(".changestamp");
    // The stamp moves only when the changestamp table exists, so that readers of the counter see
    // the directory changed.
    if (rowsOf(server, QStringLiteral("SELECT pg_catalog.to_regclass(%1) IS NOT NULL").arg(literal(stamp)))
            .value(0)
            .value(0) == u"t")
        execute(server, QStringLiteral("UPDATE %1 SET stamp = stamp + 1").arg(stamp));
}

QString ServerTextUpgrade::notice(const Result& result, const QString& shownLocation)
{
    // The command is made a left-to-right part so that it reads in order inside the Persian text.
    const QString command =
        UserText::leftToRightPart(QStringLiteral("phonebook-tool upgrade-server ") + shownLocation);
    switch (result.outcome) {
    case Outcome::NotAllowed:
        // One of two texts, English or Persian, is picked; in the Persian one the role list is
        // also made left-to-right.
        return UserText::pick(
            QStringLiteral(
                "The server's search rules are older than this program's, so searches and the order "
                "of names may differ from a file's. The owner of the directory's tables (%1) brings "
                "them up to date with: %2")
                .arg(result.detail, command),
            QStringLiteral("قواعد جست‌وجوی سرور از قواعد این برنامه قدیمی‌ترند، پس جست‌وجو و "
                           "ترتیب "
                           "نام‌ها "
                           "ممکن است با پرونده فرق کند. صاحب جدول‌های دفترچه (%1) آن‌ها را با "
                           "این "
                           "فرمان "
                           "به‌روز می‌کند: %2")
                .arg(UserText::leftToRightPart(result.detail), command));
    case Outcome::Failed:
        return UserText::pick(
            QStringLiteral(
                "The server's search rules are older than this program's and could not be brought up "
                "to date: %1. The directory works on with the older rules, so searches and the "
                "order of names may differ from a file's; %2 tries again.")
                .arg(result.detail, command),
            QStringLiteral("قواعد جست‌وجوی سرور از قواعد این برنامه قدیمی‌ترند و به‌روز نشدند: "
                           "%1. "
                           "دفترچه "
                           "با همان قواعد کار می‌کند، پس جست‌وجو و ترتیب نام‌ها ممکن است با پرونده "
                           "فرق "
                           "کند؛ "
                           "با %2 می‌شود دوباره آزمود.")
                .arg(UserText::leftToRightPart(result.detail), command));
    // These outcomes need no notice, so an empty text is returned.
    case Outcome::NoDirectory:
    case Outcome::Current:
    case Outcome::Upgraded:
        break;
    }
    return {};
}
