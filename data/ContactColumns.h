#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One column of table Phone, which holds one contact a row.
struct ContactColumn
{
    enum class Kind
    {
        GroupCode,  // the number of the contact's group in Grp
        Text,       // free text, in Persian alphabetical order
        Telephone,  // a telephone number
        RowIdentity // the store's own number for the row, given when the row is added
    };

    QString name; // as stored
    Kind kind;
    // Digits typed as the user reads them: shown left to right also in a
    // right-to-left window (telephone numbers, dialling prefix, postal code).
    bool readsLeftToRight;
    // The entry window's label; for Row, which the entry window has no edit
    // for, the search window's column title.
    QString caption;
    // The vCard property carrying it and, for TEL, its TYPE; empty for Row,
    // which no card carries.
    QString vCardProperty;
    QString vCardType;
    QString csvName; // its header in a CSV file and a workbook
};

// Every place that lists a contact's columns takes them from here: the
// schema of both stores, the data module's fields, the exchange formats and
// the windows and reports that show a contact.
namespace ContactColumns {

// The columns in their stored order.
enum Id
{
    Code,
    Name,
    Home,
    Company,
    Fax,
    Mobil,
    City,
    Factory,
    Pish,
    Postcod,
    Ad1,
    Ad2,
    Ad3,
    Row
};

// All of them, in stored order.
const QList<ContactColumn>& all();
const ContactColumn& column(Id id);
QString name(Id id);
QStringList names();
// What a contact's texts are kept in: every column but Code and Row.
QStringList textNames();
// The columns of kind Telephone: Home, Company, Fax, Mobil.
QStringList telephoneNames();
// The column of that name, without regard to letter case; null when none.
const ContactColumn* find(const QString& name);

} // namespace ContactColumns
