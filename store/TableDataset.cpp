#include "store/TableDataset.h"

#include "store/BackgroundRead.h"
#include "store/Connection.h"

TableDataset::TableDataset(const QString& name, Connection& connection, const QString& tableName,
                           QObject* parent)
    : Dataset(name, connection, parent), m_tableName(tableName)
{
    // Closed by its user, the dataset has no rows a reading could bring up to date.
    connect(this, &Dataset::stateChanged, this, [this] {
        if (!Active())
            m_backgroundRead = nullptr;
    });
}

QString TableDataset::selectStatement() const
{
    // A server gives the rows in any order unless told; a file in the order of the row identity.
    const QString order = connection().isServer() ? QStringLiteral(" ORDER BY 1") : QString();
    return QStringLiteral("SELECT _rowid_, * FROM %1").arg(quotedIdentifier(m_tableName)) + order;
}

Dataset::ReadStatement TableDataset::prepareRead()
{
    m_backgroundRead = nullptr;
    return {Statement(connection(), selectStatement()), true};
}

void TableDataset::refresh()
{
    if (Active() && state() != State::Browse)
        return;
    // Rows shared with the contacts in memory are taken from them again at their next use,
    // instead of a second copy read beside them.
    if (m_answerer) {
        Close();
        OpenDeferred();
        return;
    }
    auto* read = new BackgroundRead({connection().path(), selectStatement(), {}, true}, this);
    m_backgroundRead = read;
    connect(read, &BackgroundRead::finished, this, [this, read] { backgroundReadFinished(read); });
}

void TableDataset::backgroundReadFinished(BackgroundRead* read)
{
    read->deleteLater();
    // A newer reading, or a close or an open, took its place.
    if (read != m_backgroundRead)
        return;
    m_backgroundRead = nullptr;
    std::optional<KnownRows> rows = read->takeRows();
    if (!rows) {
        emit readingFailed(Name() + QStringLiteral(": ") + read->error());
        return;
    }
    // A row is being typed in meanwhile: the rows read before stay.
    if (Active() && state() != State::Browse)
        return;
    replaceRows(std::move(*rows), true);
}

std::optional<Dataset::KnownRows> TableDataset::answeredRows()
{
    if (!m_answerer)
        return std::nullopt;
    return m_answerer();
}
