#include "search/SearchStatements.h"

#include "store/PersianText.h"

namespace {

const QString NameSearchHead = QStringLiteral("select * from phone where (name like '%");
const QString PatternTail = QStringLiteral("%')");
// A typed number also finds the contacts that have it among their numbers,
// whatever separators either side holds.
const QString NumberSearch = QStringLiteral("or digits(home) like '%%1%' or digits(company) like '%%1%' "
                                            "or digits(fax) like '%%1%' or digits(mobil) like '%%1%'");
// The sort names its collation, so that names come in Persian order also from a file
// whose columns another program declared without one. Equal names come in Row order
// on a file and on a server alike.
const QString ByNameOrder = QStringLiteral("order by name collate nocase, row");
const QString AllContacts = QStringLiteral("select * from phone ");
const QString GroupSearchSelect =
    QStringLiteral("SELECT Phone.Code, Grp.Name, Phone.Name, Home, Company, Fax, Mobil, City, Factory, Pish, "
                   "Postcod, Ad1, Ad2, Ad3, Row");
const QString GroupSearchFrom = QStringLiteral("FROM Grp INNER JOIN Phone ON Grp.Code = Phone.Code");
const QString GroupSearchHead = QStringLiteral("where (grp.name like '%");
const QString GroupSearchOrder = QStringLiteral("order by phone.name collate nocase, phone.row");
const QString ContactColumns = QStringLiteral("SELECT Phone.*");

QString quotedLiteralText(const QString& typed)
{
    QString text = typed;
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

QStringList SearchStatements::byName(const QString& typedName)
{
    QStringList statement{NameSearchHead + quotedLiteralText(typedName) + PatternTail};
    const QString digits = typedNumberDigits(typedName);
    if (!digits.isEmpty())
        statement << NumberSearch.arg(digits);
    statement << ByNameOrder;
    return statement;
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

QStringList SearchStatements::asContacts(const QStringList& groupSearch)
{
    return QStringList{ContactColumns} + groupSearch.mid(1);
}

QStringList SearchStatements::everyGroupMember()
{
    return {GroupSearchSelect, GroupSearchFrom, GroupSearchOrder};
}

QString SearchStatements::typedNumberDigits(const QString& typed)
{
    static const QString Separators = QStringLiteral(" -+()/");
    bool anyDigit = false;
    for (const QChar c : typed) {
        if (c.isDigit())
            anyDigit = true;
        else if (!Separators.contains(c))
            return {};
    }
    if (!anyDigit)
        return {};
    // As the stored numbers' digits are read: "+98 912" is "0912".
    const QByteArray utf8 = typed.toUtf8();
    return QString::fromStdString(
        PersianText::digitsOf(std::string_view(utf8.constData(), size_t(utf8.size()))));
}
