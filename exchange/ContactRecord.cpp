#include "exchange/ContactRecord.h"

#include <algorithm>

void ContactRecord::setStreetLines(const QStringList& lines)
{
    const QStringList columns{ContactColumns::name(ContactColumns::Ad1),
                              ContactColumns::name(ContactColumns::Ad2),
                              ContactColumns::name(ContactColumns::Ad3)};
    for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 2); ++i)
        texts[columns[i]] = lines[i];
    if (lines.size() > 2)
        texts[columns[2]] = lines.mid(2).join(QStringLiteral("، "));
}
