/*
 * Builds the SQL texts for one directory's change counter in a given schema: a one-row table that
 * starts at 0, a trigger function that adds one to it, and statement-level triggers on phone and
 * grp that call the function. createStatements must run in its listed order, because the row needs
 * the table and the triggers need the function. The read statement returns the stamp. The presence
 * statement counts the two trigger names in the schema.
 */
#include "store/ServerChangeStamp.h"

namespace ServerChangeStamp {

QStringList createStatements(const QString& schema)
{
    // Double-quoting keeps the schema name's case, so "Book" stays "Book" and is not folded to
    // book.
    const QString quoted = QStringLiteral("\"%1\"").arg(schema);
    // Statement-level triggers fire once per statement, even one that touches no rows, so an
    // UPDATE matching nothing still adds one to the stamp.
    return {
        QStringLiteral("CREATE TABLE %1.changestamp (stamp bigint NOT NULL)").arg(quoted),
        QStringLiteral("INSERT INTO %1.changestamp VALUES (0)").arg(quoted),
        // Every desk reads it, whatever rights its role has on the tables.
        QStringLiteral("GRANT SELECT ON %1.changestamp TO PUBLIC").arg(quoted),
        // Runs with its owner's rights: a role that may write Phone need not be given
        // the counter too.
        QStringLiteral(
            "CREATE FUNCTION %1.count_change() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
            "SET search_path = pg_catalog AS $$ BEGIN UPDATE %1.changestamp SET stamp = stamp + 1; "
            "RETURN NULL; END $$")
            .arg(quoted),
        QStringLiteral(
            "CREATE TRIGGER phone_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1.phone "
            "FOR EACH STATEMENT EXECUTE FUNCTION %1.count_change()")
            .arg(quoted),
        QStringLiteral("CREATE TRIGGER grp_changed AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %1.grp "
                       "FOR EACH STATEMENT EXECUTE FUNCTION %1.count_change()")
            .arg(quoted),
    };
}

QByteArray readStatement(const QString& schema)
{
    return QStringLiteral("SELECT stamp FROM \"%1\".changestamp").arg(schema).toUtf8();
}

QString presenceStatement(const QString& schema)
{
    // The schema is compared unquoted against nspname. If to_regclass finds no changestamp table,
    // every row fails the WHERE and the count is 0, so 2 means both triggers and the table exist.
    return QStringLiteral(
               "SELECT count(*) FROM pg_catalog.pg_trigger t JOIN pg_catalog.pg_class c ON c.oid = "
               "t.tgrelid JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
               "'%1' AND t.tgname IN ('phone_changed', 'grp_changed') AND to_regclass('\"%1\".changestamp') "
               "IS NOT NULL")
        .arg(schema);
}

} // namespace ServerChangeStamp
