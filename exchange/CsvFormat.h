#pragma once

#include "exchange/ContactRecord.h"

#include <QByteArray>

class QIODevice;

// Contacts as a spreadsheet table: UTF-8 with a byte-order mark (so that
// spreadsheet programs recognise Persian), CRLF line ends and RFC 4180
// quoting, a header row with the columns of Phone plus GroupName, one row per
// contact. Reading also accepts what a spreadsheet program saves back: with or
// without the mark, CRLF, LF or CR line ends, the header in any letter case
// and in any order, and columns left out.
class CsvFormat
{
public:
    static QByteArray write(const QList<ContactRecord>& records);
    // The file's beginning, mark and header row, then each contact's row: for an
    // export that writes them as it reads them.
    static QByteArray headerLines();
    static QByteArray rowOf(const ContactRecord& record);
    static ParsedContacts read(const QByteArray& bytes);
    // Reads `device` a piece at a time, handing each contact to `sink` as its row
    // is complete: the result holds no records, only the problems and what was noticed.
    static ParsedContacts read(QIODevice& device, const RecordSink& sink);
};
