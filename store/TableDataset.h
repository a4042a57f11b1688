#pragma once

#include "store/Dataset.h"

class BackgroundRead;

// Every row and column of one table, in the table's own order.
class TableDataset : public Dataset
{
    Q_OBJECT

public:
    TableDataset(const QString& name, Connection& connection, const QString& tableName,
                 QObject* parent = nullptr);

    // Reads the table again on a thread and a connection of their own, while the rows
    // read before stay; the current row stays on the same row where the table still
    // holds it. A row being typed in is left alone; closing or opening the dataset
    // meanwhile gives the reading up.
    void refresh();
    // The table is being read again by refresh.
    bool isRefreshing() const { return m_backgroundRead != nullptr; }

protected:
    ReadStatement prepareRead() override;

private:
    QString selectStatement() const;
    void backgroundReadFinished(BackgroundRead* read);

    QString m_tableName;
    BackgroundRead* m_backgroundRead = nullptr;
};
