#pragma once

#include "store/Dataset.h"
#include "store/StringList.h"

#include <QHash>
#include <functional>

class BackgroundRead;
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
    // Whether the answerer, knowing no rows now, will know them later: it then says
    // so through answerMayHaveCome.
    using AnswerComing = std::function<bool()>;
    // Sets the statement's lines and what knows its rows: while SQL holds these lines,
    // opening takes the rows from answerer, and prepares the statement only when it
    // knows none.
    void setStatement(const QStringList& lines, Answerer answerer, AnswerComing answerComing = {});
    // Opens with what the answerer gave already for the statement SQL holds: its
    // rows or, with none, the rows of the statement run on the store.
    void openAnswered(std::optional<KnownRows> answer);

    // Reads the rows of the statement SQL holds again without holding up this thread:
    // the answerer's rows when it has them now. Otherwise the rows shown stay, and the
    // dataset is refreshing, until the answerer's rows come or, when it cannot tell
    // them, until the statement stepped on a thread and a connection of their own has
    // given them. The same statement keeps its current row by the contact's Row where
    // the new rows still hold it; another starts at its first row. A row being typed in
    // is left alone; closing or opening the dataset meanwhile gives the refresh up.
    void refresh();
    void readDeferredRowsSoon() override;
    // The rows shown are being brought up to date by refresh.
    bool isRefreshing() const { return m_refreshing; }
    // The answerer may know the rows now: a refresh waiting for them takes them.
    void answerMayHaveCome();

signals:
    // Refreshing began, or the new rows are in (or the refresh was given up).
    void refreshingChanged();

protected:
    ReadStatement prepareRead() override;
    std::optional<KnownRows> answeredRows() override;

private:
    // The statement's text as run on the store, prepared on this connection.
    struct PreparedRead
    {
        QString sql;
        ReadStatement read;
    };
    PreparedRead prepareReadText();
    void readInBackground();
    void backgroundReadFinished(BackgroundRead* read);
    // Shows rows in place of the rows shown.
    void takeRows(KnownRows rows);
    void setRefreshing(bool refreshing);
    // Ends a refresh under way without taking its rows.
    void giveUpRefresh();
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
    AnswerComing m_answerComing;
    bool m_refreshing = false;
    bool m_waitingForAnswer = false;
    // The refresh keeps the current row: it reads again the statement shown.
    bool m_refreshKeepsCurrent = false;
    // The lines of the statement whose rows were opened last.
    QStringList m_openedLines;
    BackgroundRead* m_backgroundRead = nullptr;
};
