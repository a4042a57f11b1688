/*
 * Builds the fixed SQL statements of the contact searches as string lists, one line of the
 * statement per entry. Typed text goes inside a LIKE '%...%' literal after each single quote is
 * doubled, so an apostrophe stays part of the literal. `asContacts` turns a group search into one
 * that selects every contact column, by swapping only its first line.
 */
#include "SearchStatements.h"

namespace {

const QString NameSearchHead = QStringLiteral("select * from phone where (name like '%");
const QString PatternTail = QStringLiteral("%')");
const QString ByNameOrder = QStringLiteral("order by name");
const QString AllContacts = QStringLiteral("select * from phone ");
const QString GroupSearchSelect =
    QStringLiteral("SELECT Phone.Code, Grp.Name, Phone.Name, Home, Company, Fax, Mobil, City, Factory, Pish, "
                   "Postcod, Ad1, Ad2, Ad3, Row");
const QString GroupSearchFrom = QStringLiteral("FROM Grp INNER JOIN Phone ON Grp.Code = Phone.Code");
const QString GroupSearchHead = QStringLiteral("where (grp.name like '%");
const QString GroupSearchOrder = QStringLiteral("order by phone.name");
const QString ContactColumns = QStringLiteral("SELECT Phone.*");

// Doubling is SQL's escape inside a quoted literal: typed a'b becomes a''b.
QString quotedLiteralText(const QString& typed)
{
    QString text = typed;
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

QStringList SearchStatements::byName(const QString& typedName)
{
    // Typed "ab" gives "select * from phone where (name like '%ab%')" followed by "order by name".
    return {NameSearchHead + quotedLiteralText(typedName) + PatternTail, ByNameOrder};
}

QStringList SearchStatements::byGroupName(const QString& typedGroupName)
{
    return {GroupSearchSelect, GroupSearchFrom,
            GroupSearchHead + quotedLiteralText(typedGroupName) + PatternTail, GroupSearchOrder};
}

QStringList SearchStatements::allByName()
{
    return {AllContacts, ByNameOrder};
}

QStringList SearchStatements::allByRow()
{
    // No ordering: the stored order.
    return {AllContacts};
}

// The SELECT line is replaced by "SELECT Phone.*" while the FROM, WHERE and ORDER lines are kept
// as they are; an empty list gives just the new SELECT line.
QStringList SearchStatements::asContacts(const QStringList& groupSearch)
{
    return QStringList{ContactColumns} + groupSearch.mid(1);
}
