#pragma once

#include "exchange/ContactRecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QUuid>

class QIODevice;

// Contacts as vCard, the form phones and address books exchange.
//
// Writing gives vCard 3.0 in UTF-8. Every column travels: the name as FN and
// as N's given name (no family name is guessed from it), the four numbers as
// TEL, the address lines one to a line in ADR's street with the city and postal
// code, the factory as ORG, the group as CATEGORIES, and the dialling prefix,
// factory and group code as X-PHONEBOOK- properties. A landline number typed
// without its prefix is written with the prefix in front where that gives one
// dialable number, and the typed text travels beside it as
// X-PHONEBOOK-TYPED-HOME, -WORK or -FAX; address lines that ADR's street would
// not bring back each in its place travel as X-PHONEBOOK-STREET too. A record
// from a store gets the UID of its Row in its directory (DirectoryIdentity), so
// that an address book recognises the contact on the next export. Line breaks
// inside a text travel as \n, so a CR in a text comes back as LF.
//
// Reading takes vCard 2.1, 3.0 and 4.0 as phones and mail programs write
// them: any line ends, folded lines, quoted-printable and base64 values, any
// character set Qt knows, and Apple's labelled property groups. The file's
// encoding is found as a CSV file's is (TextEncoding): UTF-16, or windows-1256
// for values without CHARSET, whose Arabic yeh comes out as the Persian ی. The
// first category that is no Google system label (myContacts, starred) is the
// group, the others are set aside to be reported; a group card (KIND:group,
// X-ADDRESSBOOKSERVER-KIND:group) is counted as skipped; a tel: URI's ext=
// is kept as " x102". What has no column of its own arrives in the record's
// extras.
class VCardFormat
{
public:
    // Where cards come from: the identity of the directory whose records they are,
    // and when they were written, as every card's REV. Records read elsewhere have none.
    struct Origin
    {
        QUuid directory;
        QDateTime revised;
    };
    static QByteArray write(const QList<ContactRecord>& records, const Origin& origin = {});
    // One contact's card, for an export that writes each as it reads it.
    static QByteArray cardOf(const ContactRecord& record, const Origin& origin);
    static ParsedContacts read(const QByteArray& bytes);
    // Reads `device` a piece at a time, handing each card's contact to `sink` at its
    // END:VCARD: the result holds no records, only the problems and what was noticed.
    static ParsedContacts read(QIODevice& device, const RecordSink& sink);
};
