#include "store/TableDataset.h"

#include "store/Connection.h"

TableDataset::TableDataset(const QString& name, Connection& connection, const QString& tableName,
                           QObject* parent)
    : Dataset(name, connection, parent), m_tableName(tableName)
{
}

Dataset::ReadStatement TableDataset::prepareRead()
{
    // A server gives the rows in any order unless told; a file in the order of the row identity.
    const QString order = connection().isServer() ? QStringLiteral(" ORDER BY 1") : QString();
    return {Statement(connection(),
                      QStringLiteral("SELECT _rowid_, * FROM %1").arg(quotedIdentifier(m_tableName)) + order),
            true};
}

std::optional<Dataset::KnownRows> TableDataset::answeredRows()
{
    if (!m_answerer)
        return std::nullopt;
    return m_answerer();
}
