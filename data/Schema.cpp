#include "data/Schema.h"

#include "store/ServerChangeStamp.h"
#include "store/ServerText.h"

namespace Schema {

QStringList phoneColumns()
{
    return QStringLiteral("Code Name Home Company Fax Mobil City Factory Pish Postcod Ad1 Ad2 Ad3 Row")
        .split(u' ');
}

QStringList groupColumns()
{
    return {QStringLiteral("Code"), QStringLiteral("Name")};
}

QStringList createStatements()
{
    return {
        QStringLiteral("CREATE TABLE Phone (\n"
                       "  Code INTEGER,\n"
                       "  Name TEXT COLLATE NOCASE,\n"
                       "  Home TEXT COLLATE NOCASE,\n"
                       "  Company TEXT COLLATE NOCASE,\n"
                       "  Fax TEXT COLLATE NOCASE,\n"
                       "  Mobil TEXT COLLATE NOCASE,\n"
                       "  City TEXT COLLATE NOCASE,\n"
                       "  Factory TEXT COLLATE NOCASE,\n"
                       "  Pish TEXT COLLATE NOCASE,\n"
                       "  Postcod TEXT COLLATE NOCASE,\n"
                       "  Ad1 TEXT COLLATE NOCASE,\n"
                       "  Ad2 TEXT COLLATE NOCASE,\n"
                       "  Ad3 TEXT COLLATE NOCASE,\n"
                       "  Row INTEGER PRIMARY KEY AUTOINCREMENT\n"
                       ")"),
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
    QStringList statements{QStringLiteral("CREATE SCHEMA IF NOT EXISTS \"%1\"").arg(schema)};
    statements << ServerText::statements(schema) << ServerText::searchPathStatement(schema);
    QStringList phone;
    for (const QString& column : phoneColumns()) {
        if (column == u"Code")
            phone << QStringLiteral("code integer");
        else if (column == u"Row")
            phone << QStringLiteral("row bigint GENERATED ALWAYS AS (_rowid_) STORED");
        else
            phone << column.toLower() + QStringLiteral(" text COLLATE nocase");
    }
    phone << QStringLiteral("_rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    statements << QStringLiteral("CREATE TABLE phone (%1)").arg(phone.join(QStringLiteral(", ")))
               << QStringLiteral("CREATE TABLE grp (code integer, name text COLLATE nocase, "
                                 "_rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)")
               << QStringLiteral("CREATE INDEX grpcode ON grp (code)");
    statements << ServerChangeStamp::createStatements(schema);
    return statements;
}

} // namespace Schema
