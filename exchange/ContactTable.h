#pragma once

#include "exchange/ContactRecord.h"

#include <QStringList>

// A contact as a row of a table, the layout of the CSV export and the workbook:
// the columns of Phone in stored order, then the group's name.
class ContactTable
{
public:
    static const QString GroupNameColumn;

    // The header row.
    static QStringList header();
    // One contact's cells, in the order of the header.
    static QStringList cellsOf(const ContactRecord& record);
};
