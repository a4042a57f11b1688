#pragma once

#include "data/ContactColumns.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QIODevice;

// One contact on its way out of or into the store. Its group travels both by
// code and by name, so that the other database can find it either way.
struct ContactRecord
{
    // The text columns of Phone in stored order: every column but Code and Row.
    static QStringList textColumns() { return ContactColumns::textNames(); }

    int line = 0;              // where the record starts in the file it was read from
    std::optional<qint64> row; // only known for a contact read from the store
    std::optional<qint64> groupCode;
    QString groupName;
    QHash<QString, QString> texts; // by column name; a missing column is empty

    // What the file held for the contact beyond the columns above, in the order
    // read: a second mobile, a pager, an e-mail address, a note. The import puts
    // a telephone number into a free number column and the organisation into a
    // free Factory; the rest is reported as dropped, kind by kind.
    struct Extra
    {
        enum class Kind
        {
            Telephone,    // a number for which the column of its kind was taken
            Organisation, // ORG, Company, Organization
            Other         // anything else: e-mail, note, web page, birthday, photo...
        };
        Kind kind;
        QString label; // what the file called it: "TEL;TYPE=PAGER", "E-mail Address", "NOTE"
        QString value;
    };
    QList<Extra> extras;

    QString text(const QString& column) const { return texts.value(column); }
    // The lines of a street address into Ad1 and Ad2, the rest joined onto Ad3 with
    // Persian commas; a column without a line is left as it is.
    void setStreetLines(const QStringList& lines);
};

// Where a reader hands each record of a file as soon as it is read.
using RecordSink = std::function<void(ContactRecord&&)>;

// The records of a file and every problem found in it, each as "line N: reason",
// and what the reader noticed on the way.
struct ParsedContacts
{
    QList<ContactRecord> records;
    QStringList problems;
    // The text encoding found, for the summary: "UTF-8", "UTF-16LE", "windows-1256".
    QString encoding;
    // Properties or columns skipped as a whole, each with how often: "X-ABUID" 3.
    QHash<QString, int> skipped;
};

// The records of a whole file held in memory, read by a reader that hands them on one
// by one (the formats' read of a device), with what it found on the way.
ParsedContacts readEveryRecord(const QByteArray& bytes,
                               const std::function<ParsedContacts(QIODevice&, const RecordSink&)>& read);
