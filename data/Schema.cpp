/*
 * Builds the statements that create the directory's tables, for a SQLite file and for a PostgreSQL
 * server. Phone's columns come from ContactColumns, each declared by its kind for the store at
 * hand; Grp's columns are fixed. The server list also carries the schema, its text rules, the
 * search path and the change stamp, in the order they must run.
 */
#include "data/Schema.h"

#include "data/ContactColumns.h"
#include "store/ServerChangeStamp.h"
#include "store/ServerText.h"

namespace Schema {

namespace {

// A column's declaration in the file, by its kind.
QString fileDeclaration(const ContactColumn& column)
{
    switch (column.kind) {
    case ContactColumn::Kind::GroupCode:
        return column.name + QStringLiteral(" INTEGER");
    case ContactColumn::Kind::RowIdentity:
        // As INTEGER PRIMARY KEY, Row is SQLite's rowid itself; AUTOINCREMENT keeps a deleted
        // row's number from being given to a new row.
        return column.name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    case ContactColumn::Kind::Text:
    case ContactColumn::Kind::Telephone:
        break;
    }
    return column.name + QStringLiteral(" TEXT COLLATE NOCASE");
}

// The same on a server, where Row is made from the row identity the store keeps.
QString serverDeclaration(const ContactColumn& column)
{
    // Names are lowered to match PostgreSQL, which folds unquoted identifiers to lower case.
    switch (column.kind) {
    case ContactColumn::Kind::GroupCode:
        return column.name.toLower() + QStringLiteral(" integer");
    case ContactColumn::Kind::RowIdentity:
        // A stored generated column cannot be written; its value always follows _rowid_.
        return column.name.toLower() + QStringLiteral(" bigint GENERATED ALWAYS AS (_rowid_) STORED");
    case ContactColumn::Kind::Text:
    case ContactColumn::Kind::Telephone:
        break;
    }
    return column.name.toLower() + QStringLiteral(" text COLLATE nocase");
}

} // namespace

QStringList phoneColumns()
{
    return ContactColumns::names();
}

QStringList groupColumns()
{
    return {QStringLiteral("Code"), QStringLiteral("Name")};
}

QStringList createStatements()
{
    QStringList phone;
    for (const ContactColumn& column : ContactColumns::all())
        phone << QStringLiteral("  ") + fileDeclaration(column);
    return {
        QStringLiteral("CREATE TABLE Phone (\n%1\n)").arg(phone.join(QStringLiteral(",\n"))),
        QStringLiteral("CREATE TABLE Grp (\n"
                       "  Code INTEGER,\n"
                       "  Name TEXT COLLATE NOCASE\n"
                       ")"),
        // Lets a join of every contact with its group read Phone once in
        // order instead of building a temporary index at every start.
        QStringLiteral("CREATE INDEX GrpCode ON Grp (Code)"),
    };
}

QStringList serverCreateStatements(const QString& schema)
{
    // The search path is set before the tables, so their unqualified names are created in
    // `schema`.
    QStringList statements{QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(schema)};
    statements << ServerText::statements(schema) << ServerText::searchPathStatement(schema);
    QStringList phone;
    for (const ContactColumn& column : ContactColumns::all())
        phone << serverDeclaration(column);
    // _rowid_ is the table's identity and key; Phone's Row is generated from it.
    phone << QStringLiteral("_rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    statements << QStringLiteral("CREATE TABLE phone (%1)").arg(phone.join(QStringLiteral(", ")))
               << QStringLiteral("CREATE TABLE grp (code integer, name text COLLATE nocase, "
                                 "_rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)")
               << QStringLiteral("CREATE INDEX grpcode ON grp (code)");
    // The change stamp's statements run last, after both tables exist.
    statements << ServerChangeStamp::createStatements(schema);
    return statements;
}

} // namespace Schema
