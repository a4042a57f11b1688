/*
 * Spreads the lines of a street address over the three street columns, and collects every record a
 * streaming reader hands on into a single list, for callers that have the whole file in memory.
 */
#include "exchange/ContactRecord.h"

#include <QBuffer>

#include <algorithm>

void ContactRecord::setStreetLines(const QStringList& lines)
{
    const QStringList columns{ContactColumns::name(ContactColumns::Ad1),
                              ContactColumns::name(ContactColumns::Ad2),
                              ContactColumns::name(ContactColumns::Ad3)};
    // The first two lines go to Ad1 and Ad2, and every line from the third on is joined into Ad3.
    // For example, four lines give Ad3 the third and fourth lines joined.
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 2); ++i)
        texts[columns[i]] = lines[i];
    if (lines.size() > 2)
        texts[columns[2]] = lines.mid(2).join(QStringLiteral("، "));
}

ParsedContacts readEveryRecord(const QByteArray& bytes,
                               const std::function<ParsedContacts(QIODevice&, const RecordSink&)>& read)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QList<ContactRecord> records;
    // The sink only appends, and the collected list then replaces whatever records the reader
    // itself returned.
    ParsedContacts result =
        read(buffer, [&records](ContactRecord&& record) { records << std::move(record); });
    result.records = std::move(records);
    return result;
}
