/*
 * Holds one fixed table of contact fields and answers lookups on it: by Id position, by name
 * ignoring case, and as name lists filtered by kind. Each row carries a name, a kind, a flag, the
 * entry window's caption, a vCard-style property with an optional TEL type, and a further name.
 * Every lookup reads the same static list, so the returned references and pointers stay valid.
 */
#include "data/ContactColumns.h"

namespace ContactColumns {

// C++ initialises the static local once, thread-safely, on the first call, and later calls return
// the same list.
const QList<ContactColumn>& all()
{
    using Kind = ContactColumn::Kind;
    // The captions are the entry window's texts, with their Arabic and Persian
    // letters as the window has always shown them.
    static const QList<ContactColumn> columns{
        {QStringLiteral("Code"), Kind::GroupCode, false, QStringLiteral("كد گروه"),
         QStringLiteral("X-PHONEBOOK-GROUP-CODE"), QString(), QStringLiteral("Code")},
        {QStringLiteral("Name"), Kind::Text, false, QStringLiteral("نــــام  "), QStringLiteral("FN"),
         QString(), QStringLiteral("Name")},
        {QStringLiteral("Home"), Kind::Telephone, true, QStringLiteral("مـنـزل"), QStringLiteral("TEL"),
         QStringLiteral("HOME"), QStringLiteral("Home")},
        {QStringLiteral("Company"), Kind::Telephone, true, QStringLiteral("محل كار"), QStringLiteral("TEL"),
         QStringLiteral("WORK"), QStringLiteral("Company")},
        {QStringLiteral("Fax"), Kind::Telephone, true, QStringLiteral("دورنگار"), QStringLiteral("TEL"),
         QStringLiteral("FAX"), QStringLiteral("Fax")},
        {QStringLiteral("Mobil"), Kind::Telephone, true, QStringLiteral("همراه"), QStringLiteral("TEL"),
         QStringLiteral("CELL"), QStringLiteral("Mobil")},
        {QStringLiteral("City"), Kind::Text, false, QStringLiteral("شهر"), QStringLiteral("ADR"), QString(),
         QStringLiteral("City")},
        {QStringLiteral("Factory"), Kind::Text, false, QStringLiteral("كارخانه"),
         QStringLiteral("X-PHONEBOOK-FACTORY"), QString(), QStringLiteral("Factory")},
        {QStringLiteral("Pish"), Kind::Text, true, QStringLiteral("پيش شماره "),
         QStringLiteral("X-PHONEBOOK-PREFIX"), QString(), QStringLiteral("Pish")},
        {QStringLiteral("Postcod"), Kind::Text, true, QStringLiteral("كد پستي"), QStringLiteral("ADR"),
         QString(), QStringLiteral("Postcod")},
        {QStringLiteral("Ad1"), Kind::Text, false, QStringLiteral("آدرس 1"), QStringLiteral("ADR"), QString(),
         QStringLiteral("Ad1")},
        {QStringLiteral("Ad2"), Kind::Text, false, QStringLiteral("آدرس 2"), QStringLiteral("ADR"), QString(),
         QStringLiteral("Ad2")},
        {QStringLiteral("Ad3"), Kind::Text, false, QStringLiteral("آدرس 3"), QStringLiteral("ADR"), QString(),
         QStringLiteral("Ad3")},
        {QStringLiteral("Row"), Kind::RowIdentity, false, QStringLiteral("رديف"), QString(), QString(),
         QStringLiteral("Row")},
    };
    return columns;
}

const ContactColumn& column(Id id)
{
    // The Id is used directly as the row's position, so an Id of 3 gives Company.
    return all()[id];
}

QString name(Id id)
{
    return column(id).name;
}

QStringList names()
{
    QStringList result;
    // Gives all 14 names in table order, Code first and Row last.
    for (const ContactColumn& column : all())
        result << column.name;
    return result;
}

QStringList textNames()
{
    QStringList result;
    // Excludes GroupCode and RowIdentity, so Code and Row are dropped and 12 names remain.
    for (const ContactColumn& column : all())
        if (column.kind == ContactColumn::Kind::Text || column.kind == ContactColumn::Kind::Telephone)
            result << column.name;
    return result;
}

QStringList telephoneNames()
{
    QStringList result;
    // Gives four names: Home, Company, Fax and Mobil.
    for (const ContactColumn& column : all())
        if (column.kind == ContactColumn::Kind::Telephone)
            result << column.name;
    return result;
}

const ContactColumn* find(const QString& name)
{
    // The first case-insensitive match wins, so "mobil" finds the Mobil row.
    for (const ContactColumn& column : all())
        if (column.name.compare(name, Qt::CaseInsensitive) == 0)
            return &column;
    return nullptr;
}

} // namespace ContactColumns
