#pragma once

#include "store/Dataset.h"

#include <functional>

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

protected:
    ReadStatement prepareRead() override;
    std::optional<KnownRows> answeredRows() override;

private:
    QString m_tableName;
    Answerer m_answerer;
};
