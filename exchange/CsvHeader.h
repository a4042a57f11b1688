#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What each column of a CSV file's header row holds, by the names this
// program writes and those of Google Contacts (both header styles), Outlook
// and Thunderbird, compared without regard to letter case, and Persian headers:
// the usual words and the captions this program shows, compared folded as the
// search folds them. A header that is none of them is kept as Other, so that
// its values can still be reported.
class CsvHeader
{
public:
    enum class Role
    {
        Own,         // one of our text columns, taken as it is
        GroupName,   // our GroupName
        GroupCode,   // our Code
        RowNumber,   // our Row, given anew by the receiving store
        DisplayName, // a whole name: Name, Display Name
        GivenName,
        MiddleName,
        FamilyName,
        Organisation,
        Labels,    // Google's labels or Outlook's categories; the first is the group
        Telephone, // a number column whose kind the header tells
        PhoneType, // Google's "Phone N - Type" or "- Label", telling the kind of "Phone N - Value"
        PhoneValue,
        Street, // a line or lines of the street address
        City,
        PostalCode,
        Bookkeeping, // what a program writes for itself: the type of an e-mail, a priority
        Other,
        Blank // a header cell left empty
    };

    // The kinds of telephone numbers, each with our column for it.
    enum class PhoneKind
    {
        Home,
        Work,
        Fax,
        Mobile,
        Unknown // pager, "Other Phone" and the like: no column of its own
    };

    struct Column
    {
        QString header; // as written, trimmed
        Role role = Role::Other;
        QString ownColumn;                   // Role::Own
        PhoneKind kind = PhoneKind::Unknown; // Role::Telephone
        int number = 0;                      // PhoneType and PhoneValue: Google's N
        QString address;                     // Street, City, PostalCode: which address
        int addressRank = 0;                 // the lower, the sooner that address is taken
    };

    explicit CsvHeader(const QStringList& fields);

    // Whether the file is one this program wrote, or a spreadsheet made from
    // one: its cells are then taken exactly, and Company is a number.
    bool isOwn() const { return m_own; }
    const QList<Column>& columns() const { return m_columns; }
    // Whether any column gives a name or a telephone number.
    bool hasNameOrNumber() const;

    static QString columnOf(PhoneKind kind);
    // The kind a Google phone type names: "Mobile", "* Work", "Home Fax".
    static PhoneKind kindOfType(const QString& type);

private:
    Column classify(const QString& header) const;

    bool m_own = false;
    QList<Column> m_columns;
};
