/*
 * Sorts each cell of a CSV header row into a Role, plus the facts that role needs: our column's
 * name, the telephone kind, Google's field number, or which address and its rank. The constructor
 * first decides from all fields together whether the file is one of ours. It then classifies each
 * trimmed field and demotes Google's formatted address wherever separate street or city columns
 * for the same address exist. classify tries its tables in a fixed order, so a header known to
 * several tables takes the first match. The tables are function-local statics, built once on first
 * use and shared by every header.
 */
#include "exchange/CsvHeader.h"

#include "data/ContactColumns.h"
#include "exchange/ContactTable.h"
#include "store/PersianText.h"

#include <QHash>
#include <QRegularExpression>

namespace {

using Role = CsvHeader::Role;
using Kind = CsvHeader::PhoneKind;

// Columns only this program writes, in lower case; Name, Company, City, Fax and
// Home are also common words in other programs' headers, so they do not tell.
const QStringList& ownMarkers()
{
    // Built once by the immediately called lambda: every id from Code through Row except the
    // common words, lower-cased, plus the group-name column. A header row counts as ours when any
    // one of its fields is in this list.
    static const QStringList markers = [] {
        using namespace ContactColumns;
        const QList<Id> commonWords{Name, Company, City, Fax, Home};
        QStringList own;
        for (int id = Code; id <= Row; ++id)
            if (!commonWords.contains(Id(id)))
                own << column(Id(id)).csvName.toLower();
        return own << ContactTable::GroupNameColumn.toLower();
    }();
    return markers;
}

// Keys are lower case because classify looks them up with the lowered header. A name that tells no
// kind maps to Unknown: the column is still a Telephone, but columnOf gives it no column.
const QHash<QString, Kind>& telephoneHeaders()
{
    static const QHash<QString, Kind> headers{
        {QStringLiteral("home phone"), Kind::Home},
        {QStringLiteral("home phone 2"), Kind::Home},
        {QStringLiteral("business phone"), Kind::Work},
        {QStringLiteral("business phone 2"), Kind::Work},
        {QStringLiteral("company main phone"), Kind::Work},
        {QStringLiteral("work phone"), Kind::Work},
        {QStringLiteral("mobile phone"), Kind::Mobile},
        {QStringLiteral("mobile number"), Kind::Mobile},
        {QStringLiteral("mobile"), Kind::Mobile},
        {QStringLiteral("fax"), Kind::Fax},
        {QStringLiteral("business fax"), Kind::Fax},
        {QStringLiteral("home fax"), Kind::Fax},
        {QStringLiteral("other fax"), Kind::Fax},
        {QStringLiteral("fax number"), Kind::Fax},
        {QStringLiteral("phone"), Kind::Unknown},
        {QStringLiteral("pager"), Kind::Unknown},
        {QStringLiteral("pager number"), Kind::Unknown},
        {QStringLiteral("other phone"), Kind::Unknown},
        {QStringLiteral("primary phone"), Kind::Unknown},
        {QStringLiteral("car phone"), Kind::Unknown},
        {QStringLiteral("assistant's phone"), Kind::Unknown},
        {QStringLiteral("callback"), Kind::Unknown},
        {QStringLiteral("isdn"), Kind::Unknown},
        {QStringLiteral("radio phone"), Kind::Unknown},
        {QStringLiteral("tty/tdd phone"), Kind::Unknown},
        {QStringLiteral("telex"), Kind::Unknown},
    };
    return headers;
}

// Whole-header names for roles other than telephones and addresses, looked up after the telephone
// table. Bookkeeping keeps another program's own fields apart from Other.
const QHash<QString, Role>& roleHeaders()
{
    static const QHash<QString, Role> headers{
        {QStringLiteral("name"), Role::DisplayName},
        {QStringLiteral("display name"), Role::DisplayName},
        {QStringLiteral("full name"), Role::DisplayName},
        {QStringLiteral("first name"), Role::GivenName},
        {QStringLiteral("given name"), Role::GivenName},
        {QStringLiteral("middle name"), Role::MiddleName},
        {QStringLiteral("additional name"), Role::MiddleName},
        {QStringLiteral("last name"), Role::FamilyName},
        {QStringLiteral("family name"), Role::FamilyName},
        {QStringLiteral("company"), Role::Organisation},
        {QStringLiteral("organization"), Role::Organisation},
        {QStringLiteral("organization name"), Role::Organisation},
        {QStringLiteral("group membership"), Role::Labels},
        {QStringLiteral("labels"), Role::Labels},
        {QStringLiteral("categories"), Role::Labels},
        // Outlook fills these in for every contact.
        {QStringLiteral("e-mail type"), Role::Bookkeeping},
        {QStringLiteral("e-mail display name"), Role::Bookkeeping},
        {QStringLiteral("e-mail 2 type"), Role::Bookkeeping},
        {QStringLiteral("e-mail 2 display name"), Role::Bookkeeping},
        {QStringLiteral("e-mail 3 type"), Role::Bookkeeping},
        {QStringLiteral("e-mail 3 display name"), Role::Bookkeeping},
        {QStringLiteral("priority"), Role::Bookkeeping},
        {QStringLiteral("sensitivity"), Role::Bookkeeping},
        {QStringLiteral("private"), Role::Bookkeeping},
    };
    return headers;
}

// Outlook's and Thunderbird's address columns: "Home Street 2", "Work ZipCode".
const QRegularExpression& namedAddress()
{
    // Matched against the lowered header, so "Work ZipCode" arrives as "work zipcode". Group 1
    // names the address and group 2 the part. "street" is listed before "street 2", but the $
    // anchor makes the match backtrack to the longer choice.
    static const QRegularExpression pattern(
        QStringLiteral("^(home|business|work|other) (street|street 2|street 3|address|address 2|city|"
                       "postal code|zipcode)$"));
    return pattern;
}

// Google's numbered fields: "Phone 2 - Value", "Address 1 - Street", "E-mail 1 - Label".
const QRegularExpression& numberedField()
{
    // The lazy first group stops at the first " digits - " that lets the rest match: "e-mail 2 -
    // type" gives field "e-mail", number "2" and part "type". A field name cannot hold digits.
    static const QRegularExpression pattern(QStringLiteral("^([a-z -]+?) (\\d+) - (.+)$"));
    return pattern;
}

// A header as a Persian user may have typed it: letters and digits folded as the
// search folds them, without kashida, blanks, non-joiners or a closing colon, so
// that "كد پستي" is "کدپستی" and the entry window's «نــــام  » is «نام».
QString persianKey(const QString& header)
{
    // PersianText::folded works on UTF-8 bytes, hence the round trip through QByteArray and
    // std::string.
    const QByteArray utf8 = header.toUtf8();
    QString key =
        QString::fromStdString(PersianText::folded(std::string_view(utf8.constData(), size_t(utf8.size()))));
    // Colons and all whitespace are removed after folding. Keys from the table and from the file
    // are built by this same function, so they compare equal however the spaces fell.
    key.remove(u':');
    key.remove(QRegularExpression(QStringLiteral("\\s")));
    return key;
}

// A header that names one of the program's own columns.
void takeAsOwn(CsvHeader::Column& column, const ContactColumn& own)
{
    // Text and telephone columns keep our column's name in ownColumn; a group-code or row column
    // needs only its role.
    switch (own.kind) {
    case ContactColumn::Kind::GroupCode:
        column.role = CsvHeader::Role::GroupCode;
        return;
    case ContactColumn::Kind::RowIdentity:
        column.role = CsvHeader::Role::RowNumber;
        return;
    case ContactColumn::Kind::Text:
    case ContactColumn::Kind::Telephone:
        column.role = CsvHeader::Role::Own;
        column.ownColumn = own.name;
        return;
    }
}

// Persian headers: the captions this program shows for its columns, in the entry
// window and beside a contact, and the words people head a column with.
const QHash<QString, CsvHeader::Column>& persianHeaders()
{
    // First each column's caption from Code through Row, then the common words, then the street
    // and group headers. QHash::insert replaces, so a later entry whose key folds like an earlier
    // one wins.
    static const QHash<QString, CsvHeader::Column> headers = [] {
        using namespace ContactColumns;
        QHash<QString, CsvHeader::Column> byKey;
        const auto own = [&byKey](const QString& header, Id id) {
            CsvHeader::Column column;
            takeAsOwn(column, ContactColumns::column(id));
            byKey.insert(persianKey(header), column);
        };
        for (int id = Code; id <= Row; ++id)
            own(column(Id(id)).caption, Id(id));
        const QList<std::pair<QString, Id>> words{{QStringLiteral("نام"), Name},
                                                  {QStringLiteral("نام و نام خانوادگی"), Name},
                                                  {QStringLiteral("تلفن همراه"), Mobil},
                                                  {QStringLiteral("موبایل"), Mobil},
                                                  {QStringLiteral("شماره همراه"), Mobil},
                                                  {QStringLiteral("تلفن منزل"), Home},
                                                  {QStringLiteral("منزل"), Home},
                                                  {QStringLiteral("محل کار"), Company},
                                                  {QStringLiteral("تلفن محل کار"), Company},
                                                  {QStringLiteral("تلفن کار"), Company},
                                                  {QStringLiteral("دورنگار"), Fax},
                                                  {QStringLiteral("نمابر"), Fax},
                                                  {QStringLiteral("فکس"), Fax},
                                                  {QStringLiteral("شهر"), City},
                                                  {QStringLiteral("کد پستی"), Postcod},
                                                  {QStringLiteral("کد شهر"), Pish},
                                                  {QStringLiteral("پیش شماره"), Pish},
                                                  {QStringLiteral("کارخانه"), Factory}};
        for (const auto& [header, id] : words)
            own(header, id);
        // Both street headers share one address name with addressRank left at 0, so they count as
        // one address ranked before any named address.
        CsvHeader::Column street;
        street.role = Role::Street;
        street.address = QStringLiteral("نشانی");
        for (const QString& header : {QStringLiteral("نشانی"), QStringLiteral("آدرس")})
            byKey.insert(persianKey(header), street);
        CsvHeader::Column group;
        group.role = Role::GroupName;
        for (const QString& header : {QStringLiteral("گروه"), QStringLiteral("نام گروه")})
            byKey.insert(persianKey(header), group);
        return byKey;
    }();
    return headers;
}

// Named addresses rank from 1000 up, so Google's numbered addresses, ranked by their own number,
// come before them. classify has already turned "work" into "business"; both rank 1001.
int rankOf(const QString& place)
{
    static const QHash<QString, int> ranks{{QStringLiteral("home"), 1000},
                                           {QStringLiteral("business"), 1001},
                                           {QStringLiteral("work"), 1001},
                                           {QStringLiteral("other"), 1002}};
    return ranks.value(place);
}

} // namespace

CsvHeader::CsvHeader(const QStringList& fields)
{
    // m_own must be set before the loop below, because classify reads it to decide whether our own
    // names are tried first.
    m_own = std::any_of(fields.begin(), fields.end(), [](const QString& field) {
        return ownMarkers().contains(field.trimmed().toLower());
    });
    for (const QString& field : fields)
        m_columns << classify(field.trimmed());

    // Google's formatted address repeats the street and city columns beside it;
    // it is the address only when they are missing.
    for (Column& column : m_columns) {
        // Example: with "Address 1 - Formatted" and "Address 1 - Street" both present, both are
        // Street with address "address 1", so the formatted one becomes Bookkeeping. On its own it
        // stays Street.
        if (column.role != Role::Street ||
            !column.header.endsWith(QStringLiteral("Formatted"), Qt::CaseInsensitive))
            continue;
        // The address test compares strings; &other != &column keeps a column from counting
        // itself.
        const bool separate = std::any_of(m_columns.begin(), m_columns.end(), [&column](const Column& other) {
            return &other != &column && other.address == column.address &&
                   (other.role == Role::Street || other.role == Role::City);
        });
        if (separate)
            column.role = Role::Bookkeeping;
    }
}

CsvHeader::Column CsvHeader::classify(const QString& header) const
{
    Column column;
    column.header = header;
    // Every table lookup uses this lowered key, while column.header keeps its letter case for the
    // Formatted test.
    const QString key = header.toLower();
    if (key.isEmpty()) {
        column.role = Role::Blank;
        return column;
    }
    // Our own names are matched only in files judged ours; in other files the same headers go
    // through the general tables.
    if (m_own) {
        for (const ContactColumn& own : ContactColumns::all()) {
            if (own.csvName.toLower() != key)
                continue;
            takeAsOwn(column, own);
            return column;
        }
        if (key == ContactTable::GroupNameColumn.toLower()) {
            column.role = Role::GroupName;
            return column;
        }
    }
    // Persian keys are tried before the English tables. The table's entries carry no header, so
    // the written one is put back after the copy.
    if (const auto persian = persianHeaders().constFind(persianKey(header));
        persian != persianHeaders().constEnd()) {
        const QString written = column.header;
        column = *persian;
        column.header = written;
        return column;
    }
    if (const auto kind = telephoneHeaders().constFind(key); kind != telephoneHeaders().constEnd()) {
        column.role = Role::Telephone;
        column.kind = *kind;
        return column;
    }
    if (const auto role = roleHeaders().constFind(key); role != roleHeaders().constEnd()) {
        column.role = *role;
        return column;
    }
    // A bare "city" is a City with no address name and rank 0.
    if (key == u"city") {
        column.role = Role::City;
        return column;
    }
    if (const QRegularExpressionMatch match = namedAddress().match(key); match.hasMatch()) {
        const QString part = match.captured(2);
        // Example: "Home Postal Code" gives PostalCode, address "home" and rank 1000. "Work Street
        // 2" gives Street, address "business" and rank 1001, so it joins "Business Street" as one
        // address.
        column.role = part == u"city"                                  ? Role::City
                      : (part == u"postal code" || part == u"zipcode") ? Role::PostalCode
                                                                       : Role::Street;
        column.address = match.captured(1) == u"work" ? QStringLiteral("business") : match.captured(1);
        column.addressRank = rankOf(column.address);
        return column;
    }
    if (const QRegularExpressionMatch match = numberedField().match(key); match.hasMatch()) {
        const QString field = match.captured(1);
        const int number = match.captured(2).toInt();
        const QString part = match.captured(3);
        // A Google type and its value pair up through the shared number N; "Label" counts the same
        // as "Type".
        if (field == u"phone" && (part == u"type" || part == u"label")) {
            column.role = Role::PhoneType;
            column.number = number;
        } else if (field == u"phone" && part == u"value") {
            column.role = Role::PhoneValue;
            column.number = number;
        } else if (field == u"organization" && part == u"name") {
            column.role = Role::Organisation;
        } else if (part == u"type" || part == u"label") {
            column.role = Role::Bookkeeping;
        } else if (field == u"address") {
            // Address N ranks N. Any part other than street, extended address, formatted, city or
            // postal code clears the address again, and the column stays Other.
            column.address = QStringLiteral("address %1").arg(number);
            column.addressRank = number;
            if (part == u"street" || part == u"extended address" || part == u"formatted")
                column.role = Role::Street;
            else if (part == u"city")
                column.role = Role::City;
            else if (part == u"postal code")
                column.role = Role::PostalCode;
            else
                column.address.clear();
        }
    }
    // A header that none of the tables or patterns matched leaves here as Other.
    return column;
}

bool CsvHeader::hasNameOrNumber() const
{
    // A column tells a name or number when its role is listed here. An Own column counts only if
    // it is a telephone column or our Name column, so a file with just city and group columns
    // gives false. find's result is dereferenced only for Own columns, because of short-circuit
    // evaluation.
    static const QList<Role> telling{Role::Own,        Role::DisplayName,  Role::GivenName, Role::MiddleName,
                                     Role::FamilyName, Role::Organisation, Role::Telephone, Role::PhoneValue};
    return std::any_of(m_columns.begin(), m_columns.end(), [](const Column& column) {
        const ContactColumn* own = ContactColumns::find(column.ownColumn);
        return telling.contains(column.role) &&
               (column.role != Role::Own || own->kind == ContactColumn::Kind::Telephone ||
                own->name == ContactColumns::name(ContactColumns::Name));
    });
}

// Unknown has no column of its own and gives an empty QString.
QString CsvHeader::columnOf(PhoneKind kind)
{
    switch (kind) {
    case PhoneKind::Home:
        return ContactColumns::name(ContactColumns::Home);
    case PhoneKind::Work:
        return ContactColumns::name(ContactColumns::Company);
    case PhoneKind::Fax:
        return ContactColumns::name(ContactColumns::Fax);
    case PhoneKind::Mobile:
        return ContactColumns::name(ContactColumns::Mobil);
    case PhoneKind::Unknown:
        break;
    }
    return {};
}

CsvHeader::PhoneKind CsvHeader::kindOfType(const QString& type)
{
    // Example: "* Work" lowers to "* work", loses the star and the blank after it, and is Work.
    // "Home Fax" fails the exact "home" test but ends with "fax", so it is Fax. Anything else,
    // such as "Main", is Unknown.
    QString key = type.trimmed().toLower();
    if (key.startsWith(u'*'))
        key = key.mid(1).trimmed(); // Google marks the preferred number with a star
    if (key == u"mobile" || key == u"cell")
        return PhoneKind::Mobile;
    if (key == u"home")
        return PhoneKind::Home;
    if (key == u"work")
        return PhoneKind::Work;
    if (key.endsWith(QStringLiteral("fax")))
        return PhoneKind::Fax;
    return PhoneKind::Unknown;
}
