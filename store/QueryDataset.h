#pragma once

#include "store/Dataset.h"
#include "store/StringList.h"

#include <QHash>
#include <functional>

class DataSource;

// The result of a SELECT statement. A statement over a single table can be
// written through like a table; a join or a computed result is read-only.
// Named parameters (":code") take their values from setParameter or, when a
// master data source is set, from the master's current row: the query then
// runs again whenever the master's current row changes. While the master has
// no current row (closed, empty, or adding a new row) the query holds no rows.
class QueryDataset : public Dataset
{
    Q_OBJECT

public:
    QueryDataset(const QString& name, Connection& connection, QObject* parent = nullptr);

    StringList SQL;

    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const;
    void setMasterSource(DataSource* master);
    DataSource* masterSource() const { return m_master; }

    // What knows the rows of a statement without preparing it: the rows the store
    // would give, or nothing.
    using Answerer = std::function<std::optional<KnownRows>()>;
    // Sets the statement's lines and what knows its rows: while SQL holds these lines,
    // opening takes the rows from answerer, and prepares the statement only when it
    // knows none.
    void setStatement(const QStringList& lines, Answerer answerer);
    // Opens with what the answerer gave already for the statement SQL holds: its
    // rows or, with none, the rows of the statement run on the store.
    void openAnswered(std::optional<KnownRows> answer);

protected:
    ReadStatement prepareRead() override;
    std::optional<KnownRows> answeredRows() override;

private:
    void bindParameters(Statement& statement) const;
    QVariant parameterValue(const QString& name) const;
    void masterMoved();
    // The master's current values, or none when it has no finished current row.
    QVariantList masterRowValues() const;

    QHash<QString, QVariant> m_parameters;
    DataSource* m_master = nullptr;
    bool m_followingMaster = false;
    QVariantList m_followedMasterRow;
    Answerer m_answerer;
    // The lines m_answerer knows the rows of.
    QStringList m_answeredLines;
    bool m_answerGiven = false;
    std::optional<KnownRows> m_givenAnswer;
};
