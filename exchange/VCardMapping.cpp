/*
 * Decides which column a vCard property's value belongs in, and builds the values that the writer
 * and the card merge put into N and ADR. A TEL's types are first stripped of those that tell
 * nothing. Only when none remain is its item group's label searched for English or Persian words.
 * streetComesBack tells the caller whether ADR's street alone gives each address column back, or
 * whether X-PHONEBOOK-STREET must travel beside it.
 */
#include "exchange/VCardMapping.h"

#include "exchange/DialledNumber.h"
#include "exchange/VCardLine.h"

namespace {

// The column a number of these types belongs in, or none for a pager, "other" and the unknown.
QString columnOfTypes(const QStringList& types)
{
    const auto has = [&types](const char* type) { return types.contains(QLatin1String(type)); };
    // The checks run in this order, so a number with several types takes the first match:
    // "CELL,FAX" gives the fax, "CELL,PAGER" none, "WORK,CELL" the mobile.
    if (has("FAX"))
        return ContactColumns::name(ContactColumns::Fax);
    if (has("PAGER"))
        return {};
    if (has("CELL") || has("MOBILE") || has("IPHONE"))
        return ContactColumns::name(ContactColumns::Mobil);
    if (has("WORK"))
        return ContactColumns::name(ContactColumns::Company);
    if (has("HOME"))
        return ContactColumns::name(ContactColumns::Home);
    return {};
}

// The column for a number known only by an address book's label, such as
// Apple's "_$!<Mobile>!$_" or a label the user typed.
QString columnOfLabel(const QString& label)
{
    // The first word found anywhere in the label, ignoring case, decides. Pager is checked first,
    // so "Work Pager" gives no column, and "Home Fax" gives the fax. An empty label matches
    // nothing.
    static const QList<std::pair<QString, QStringList>> words{
        {QString(), {QStringLiteral("pager"), QStringLiteral("پیجر")}},
        {ContactColumns::name(ContactColumns::Fax),
         {QStringLiteral("fax"), QStringLiteral("فکس"), QStringLiteral("نمابر")}},
        {ContactColumns::name(ContactColumns::Mobil),
         {QStringLiteral("mobile"), QStringLiteral("cell"), QStringLiteral("iphone"),
          QStringLiteral("موبایل"), QStringLiteral("همراه")}},
        {ContactColumns::name(ContactColumns::Company),
         {QStringLiteral("work"), QStringLiteral("office"), QStringLiteral("کار"), QStringLiteral("دفتر")}},
        {ContactColumns::name(ContactColumns::Home),
         {QStringLiteral("home"), QStringLiteral("خانه"), QStringLiteral("منزل")}}};
    for (const auto& [column, keys] : words)
        for (const QString& key : keys)
            if (label.contains(key, Qt::CaseInsensitive))
                return column;
    return {};
}

} // namespace

QList<ContactColumn> VCardMapping::telephoneColumns()
{
    QList<ContactColumn> telephones;
    for (const ContactColumn& column : ContactColumns::all())
        if (column.kind == ContactColumn::Kind::Telephone)
            telephones << column;
    return telephones;
}

QString VCardMapping::dialledNumber(const ContactColumn& column, const ContactRecord& record)
{
    const QString typed = record.text(column.name);
    return column.name == ContactColumns::name(ContactColumns::Mobil)
               ? typed
               : DialledNumber::withPrefix(typed, record.text(ContactColumns::name(ContactColumns::Pish)));
}

QStringList VCardMapping::meaningfulTypes(const QStringList& types)
{
    // Duplicates also go and the order stays: "VOICE,CELL,PREF,CELL" gives "CELL". The comparison
    // is case-sensitive, so the types must already be upper case.
    static const QStringList plain{QStringLiteral("PREF"), QStringLiteral("VOICE"),
                                   QStringLiteral("INTERNET")};
    QStringList result;
    for (const QString& type : types)
        if (!plain.contains(type) && !result.contains(type))
            result << type;
    return result;
}

QString VCardMapping::telephoneColumn(const QStringList& types, const QString& groupLabel)
{
    const QStringList meaningful = meaningfulTypes(types);
    // A TEL with only plain types falls back to its label. One with an unknown type, such as
    // X-OTHER, gets no column even where its label would give one.
    return meaningful.isEmpty() ? columnOfLabel(groupLabel) : columnOfTypes(meaningful);
}

QString VCardMapping::readableLabel(QString label)
{
    // "_$!<Mobile>!$_" has 14 characters; taking off the four of each wrapper leaves mid(4, 6),
    // "Mobile".
    if (label.startsWith(QStringLiteral("_$!<")) && label.endsWith(QStringLiteral(">!$_")))
        label = label.mid(4, label.size() - 8);
    return label;
}

QString VCardMapping::numberOfUri(const QString& uri)
{
    // mid(4) drops the four characters of "tel:" without checking them. Each ext= parameter is
    // appended; every other parameter is dropped.
    QStringList parts = uri.mid(4).split(u';');
    QString number = parts.takeFirst();
    for (const QString& parameter : std::as_const(parts))
        if (parameter.startsWith(QStringLiteral("ext="), Qt::CaseInsensitive))
            number += QStringLiteral(" x") + parameter.mid(4);
    return number;
}

bool VCardMapping::isSystemLabel(QString label)
{
    label = label.trimmed();
    if (label.startsWith(u'*'))
        label = label.mid(1).trimmed();
    return label.compare(QStringLiteral("myContacts"), Qt::CaseInsensitive) == 0 ||
           label.compare(QStringLiteral("starred"), Qt::CaseInsensitive) == 0;
}

QString VCardMapping::structuredName(const QString& name)
{
    // Escaping keeps a semicolon or comma inside the given name: "A B" becomes ";A B;;;", with the
    // family name and the last three parts empty.
    return u';' + VCardLine::escaped(name.trimmed()) + QStringLiteral(";;;");
}

QStringList VCardMapping::streetLines(const ContactRecord& record)
{
    QStringList lines{record.text(ContactColumns::name(ContactColumns::Ad1)),
                      record.text(ContactColumns::name(ContactColumns::Ad2)),
                      record.text(ContactColumns::name(ContactColumns::Ad3))};
    // Only blank lines at the end go. A blank line between two others stays, and streetComesBack
    // then answers false.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

bool VCardMapping::streetComesBack(const ContactRecord& record, const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.trimmed().isEmpty() || line.contains(u'\n') || line.contains(u'\r'))
            return false;
    const QStringList columns{ContactColumns::name(ContactColumns::Ad1),
                              ContactColumns::name(ContactColumns::Ad2),
                              ContactColumns::name(ContactColumns::Ad3)};
    // A column whose line was left off may hold only whitespace. The reader would give that back
    // empty, so the street does not come back.
    for (qsizetype i = lines.size(); i < columns.size(); ++i)
        if (!record.text(columns[i]).isEmpty())
            return false;
    return true;
}

QString VCardMapping::streetValue(const ContactRecord& record)
{
    // All three lines are kept and joined by commas, so an empty line keeps its place: "x", "",
    // "y" gives "x,,y".
    return QStringList{VCardLine::escaped(record.text(ContactColumns::name(ContactColumns::Ad1))),
                       VCardLine::escaped(record.text(ContactColumns::name(ContactColumns::Ad2))),
                       VCardLine::escaped(record.text(ContactColumns::name(ContactColumns::Ad3)))}
        .join(u',');
}
