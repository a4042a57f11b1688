/*
 * Lays a contact out as a table row: one cell per entry of ContactColumns::all, in that order,
 * then the group name. The header holds each column's csvName in the same order, followed by
 * GroupName, so header and cells line up.
 */
#include "exchange/ContactTable.h"

#include "data/ContactColumns.h"

const QString ContactTable::GroupNameColumn = QStringLiteral("GroupName");

QStringList ContactTable::header()
{
    QStringList header;
    for (const ContactColumn& column : ContactColumns::all())
        header << column.csvName;
    return header << GroupNameColumn;
}

QStringList ContactTable::cellsOf(const ContactRecord& record)
{
    QStringList cells;
    for (const ContactColumn& column : ContactColumns::all()) {
        // The group code and the row identity are written as numbers, or as an empty cell when the
        // record does not know them. Text and telephone columns come from the record's texts,
        // which are empty when missing.
        switch (column.kind) {
        case ContactColumn::Kind::GroupCode:
            cells << (record.groupCode ? QString::number(*record.groupCode) : QString());
            break;
        case ContactColumn::Kind::RowIdentity:
            cells << (record.row ? QString::number(*record.row) : QString());
            break;
        case ContactColumn::Kind::Text:
        case ContactColumn::Kind::Telephone:
            cells << record.text(column.name);
            break;
        }
    }
    return cells << record.groupName;
}
