/*
 * Reads a whole table: every row of the quoted table name, with its _rowid_ as the first column.
 */
#include "platform/TableDataset.h"

TableDataset::TableDataset(const QString& name, Connection& connection, const QString& tableName,
                           QObject* parent)
    : Dataset(name, connection, parent), m_tableName(tableName)
{
}

Dataset::ReadStatement TableDataset::prepareRead()
{
    return {Statement(db(), QStringLiteral("SELECT _rowid_, * FROM %1").arg(quotedIdentifier(m_tableName))),
            true};
}
