#pragma once

#include "store/Dataset.h"

#include <functional>
class BackgroundRead;

// Every row and column of one table, in the table's own order.
class TableDataset : public Dataset
{
    Q_OBJECT

public:
    TableDataset(const QString& name, Connection& connection, const QString& tableName,
                 QObject* parent = nullptr);

    // What knows every row of the table in the table's order without a statement (the
    // contacts kept in memory, sharing their rows): its rows, or nothing.
    using Answerer = std::function<std::optional<KnownRows>()>;
    // Opening takes the rows from answerer, and runs the statement only when it knows none.
    void setAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }
    // Reads the table again on a thread and a connection of their own, while the rows
    // read before stay; the current row stays on the same row where the table still
    // holds it. A row being typed in is left alone; closing or opening the dataset
    // meanwhile gives the reading up. With an answerer the rows wait for their next use
    // instead, to be taken from it then.
    void refresh();
    // The table is being read again by refresh.
    bool isRefreshing() const { return m_backgroundRead != nullptr; }

protected:
    ReadStatement prepareRead() override;
    std::optional<KnownRows> answeredRows() override;

private:
    QString selectStatement() const;
    void backgroundReadFinished(BackgroundRead* read);

    QString m_tableName;
    Answerer m_answerer;
    BackgroundRead* m_backgroundRead = nullptr;
};
