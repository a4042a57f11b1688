#pragma once

#include "exchange/ContactRecord.h"

#include <QByteArray>

class QIODevice;

// Contacts as LDIF, the address book format of Thunderbird (RFC 2849): one
// entry a contact, blank lines between them, a value that is not plain ASCII
// written in base64 after "::", and long lines folded with a leading space.
//
// The columns travel as Thunderbird names them: the name as cn (built from
// givenName and sn when cn is missing), Company as telephoneNumber, Home as
// homePhone, Mobil as mobile, Fax as facsimileTelephoneNumber, the factory as
// o, City as l, Postcod as postalCode, the address lines as one street value
// of several lines (postalAddress and Thunderbird's mozillaHomeStreet and
// mozillaHomeStreet2 are read too) and the group as ou; the dialling prefix
// and the group code as phonebookPrefix and phonebookGroupCode, which other
// programs pass over. Values are read trimmed. What has no column of its own
// arrives in the record's extras; a mailing list entry is counted and left out.
class LdifFormat
{
public:
    static QByteArray write(const QList<ContactRecord>& records);
    // One contact's entry, for an export that writes each as it reads it.
    static QByteArray entryOf(const ContactRecord& record);
    static ParsedContacts read(const QByteArray& bytes);
    // Reads `device` a piece at a time, handing each entry's contact to `sink` at the
    // blank line that ends it: the result holds no records, only the problems and
    // what was noticed.
    static ParsedContacts read(QIODevice& device, const RecordSink& sink);
};
