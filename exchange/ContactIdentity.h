#pragma once

#include <QHash>
#include <QString>

// What makes an imported contact the same as a stored one: its name and its
// numbers, column by column, compared the way a reader would. Which group it is
// filed under is the import's business, not this key's.
class ContactIdentity
{
public:
    // The key of a contact given its texts by column name: the name, and the
    // four numbers with Pish applied to all but the mobile.
    static QString of(const QHash<QString, QString>& texts);

    // The name as the search compares it (yeh and kaf variants, case, diacritics),
    // with blanks and non-joiners left out: the search lets a non-joiner stand
    // for a blank and for nothing, so «احمدی نژاد» and «احمدی‌نژاد» are one name.
    static QString name(const QString& typed);

    // The digits of a number as dialled inside the country, in Latin digits and
    // without separators: given the prefix as the export joins them
    // (DialledNumber), then +98 and 0098 read as 0 and another + as 00.
    static QString number(const QString& typed, const QString& prefix);
};
