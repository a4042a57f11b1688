#include "store/QueryDataset.h"

#include "store/BackgroundRead.h"
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/DatabaseError.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <utility>

namespace {

// All result columns from firstColumn on come from one table: the rows can be written back.
bool fromOneTable(const Statement& statement, int firstColumn)
{
    const int count = statement.columnCount();
    QString table;
    for (int i = firstColumn; i < count; ++i) {
        const QString origin = statement.originTable(i);
        if (origin.isEmpty() || (!table.isEmpty() && origin.compare(table, Qt::CaseInsensitive) != 0))
            return false;
        table = origin;
    }
    return count > firstColumn;
}

// The statement with the store's row identity as an extra first column, or
// an empty text when the statement is not a plain SELECT.
QString withRowIdentity(const QString& sql)
{
    static const QRegularExpression plainSelect(QStringLiteral("^(\\s*select)(\\s+)(?!distinct\\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = plainSelect.match(sql);
    if (!match.hasMatch())
        return QString();
    return match.captured(1) + QStringLiteral(" _rowid_,") + sql.mid(match.capturedEnd(1));
}

// The statement prepared, or nothing when the store refuses it. On a server a refused
// statement would end the open transaction; a savepoint takes the refusal back.
std::optional<Statement> preparedIfTaken(Connection& connection, const QString& sql)
{
    const bool guarded = connection.isServer() && connection.inTransaction();
    if (guarded)
        connection.execute(QStringLiteral("SAVEPOINT trying_a_statement"));
    try {
        Statement statement(connection, sql);
        if (guarded)
            connection.execute(QStringLiteral("RELEASE SAVEPOINT trying_a_statement"));
        return statement;
    } catch (const DatabaseError&) {
        // A server gone or not answering is no refusal: the other statement would
        // wait for it once more.
        if (connection.lost())
            throw;
        if (guarded)
            connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT trying_a_statement"));
        return std::nullopt;
    }
}

} // namespace

QueryDataset::QueryDataset(const QString& name, Connection& connection, QObject* parent)
    : Dataset(name, connection, parent)
{
    // Closed by its user, the dataset shows no rows a refresh could bring up to date.
    connect(this, &Dataset::stateChanged, this, [this] {
        if (!Active())
            giveUpRefresh();
    });
}

void QueryDataset::setParameter(const QString& name, const QVariant& value)
{
    m_parameters.insert(name.toLower(), value);
}

QVariant QueryDataset::parameter(const QString& name) const
{
    return parameterValue(name);
}

QVariant QueryDataset::parameterValue(const QString& name) const
{
    if (m_master && m_master->DataSet()) {
        if (Field* field = m_master->DataSet()->FindField(name))
            return field->Value();
        return QVariant();
    }
    return m_parameters.value(name.toLower());
}

void QueryDataset::setMasterSource(DataSource* master)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    if (master) {
        connect(master, &DataSource::currentChanged, this, &QueryDataset::masterMoved);
        connect(master, &DataSource::snapshotReset, this, &QueryDataset::masterMoved);
        connect(master, &DataSource::dataSetChanged, this, &QueryDataset::masterMoved);
    }
}

QVariantList QueryDataset::masterRowValues() const
{
    const Dataset* master = m_master ? m_master->DataSet() : nullptr;
    // A group being added has no contacts yet, whatever its pending code.
    if (!master || !master->Active() || master->isEmpty() || master->state() == State::Insert)
        return {};
    QVariantList values;
    for (const auto& field : master->Fields())
        values << field->Value();
    return values;
}

void QueryDataset::masterMoved()
{
    if (!Active() || m_followingMaster)
        return;
    Dataset* master = m_master->DataSet();
    // Changes to a master row that is still being edited are not final yet.
    if (master && master->state() == State::Edit)
        return;
    // One move of the master reaches here through several of its signals; the
    // statement runs once for it.
    const QVariantList row = masterRowValues();
    if (row == m_followedMasterRow)
        return;
    m_followingMaster = true;
    auto done = qScopeGuard([this] { m_followingMaster = false; });
    if (row.isEmpty()) {
        // Without a master row the parameters are null and match nothing.
        m_followedMasterRow = row;
        dropRows();
        return;
    }
    Close();
    Open();
}

void QueryDataset::bindParameters(Statement& statement) const
{
    for (int i = 1; i <= statement.parameterCount(); ++i) {
        const QString name = statement.parameterName(i);
        if (!name.isEmpty())
            statement.bind(i, parameterValue(name));
    }
}

Dataset::ReadStatement QueryDataset::prepareRead()
{
    giveUpRefresh();
    m_openedLines = SQL.lines();
    return std::move(prepareReadText().read);
}

QueryDataset::PreparedRead QueryDataset::prepareReadText()
{
    const QString text = SQL.Text();
    // Tried first with the store's row identity, which only a statement on one table
    // takes; so a search on a server costs one preparation, not two. Any other
    // statement is read as written.
    QString rewritten = withRowIdentity(text);
    // A file gives the rows of a table in their stored order; a server in any order,
    // unless told: there the stored order is the order of the row identity.
    static const QRegularExpression ordered(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!rewritten.isEmpty() && connection().isServer() && !ordered.match(rewritten).hasMatch()) {
        while (!rewritten.isEmpty() && (rewritten.back() == u';' || rewritten.back().isSpace()))
            rewritten.chop(1);
        rewritten += QStringLiteral(" ORDER BY 1");
    }
    std::optional<PreparedRead> read;
    if (!rewritten.isEmpty()) {
        std::optional<Statement> withIdentity = preparedIfTaken(connection(), rewritten);
        if (withIdentity && fromOneTable(*withIdentity, 1))
            read.emplace(PreparedRead{rewritten, ReadStatement{std::move(*withIdentity), true}});
    }
    if (!read)
        read.emplace(PreparedRead{text, ReadStatement{Statement(connection(), text), false}});
    bindParameters(read->read.statement);
    m_followedMasterRow = masterRowValues();
    return std::move(*read);
}

void QueryDataset::setStatement(const QStringList& lines, Answerer answerer, AnswerComing answerComing)
{
    SQL.Clear();
    for (const QString& line : lines)
        SQL.Add(line);
    m_answeredLines = lines;
    m_answerer = std::move(answerer);
    m_answerComing = std::move(answerComing);
}

void QueryDataset::openAnswered(std::optional<KnownRows> answer)
{
    m_givenAnswer = std::move(answer);
    m_answerGiven = true;
    auto forget = qScopeGuard([this] {
        m_givenAnswer.reset();
        m_answerGiven = false;
    });
    Open();
}

std::optional<Dataset::KnownRows> QueryDataset::answeredRows()
{
    giveUpRefresh();
    m_openedLines = SQL.lines();
    if (m_master)
        return std::nullopt;
    if (m_answerGiven)
        return std::exchange(m_givenAnswer, std::nullopt);
    // Lines set since by anyone else are another statement.
    if (!m_answerer || SQL.lines() != m_answeredLines)
        return std::nullopt;
    return m_answerer();
}

void QueryDataset::refresh()
{
    if (Active() && state() != State::Browse)
        return;
    giveUpRefresh();
    m_refreshKeepsCurrent = Active() && SQL.lines() == m_openedLines;
    const bool answerable = !m_master && m_answerer && SQL.lines() == m_answeredLines;
    if (answerable) {
        if (std::optional<KnownRows> answer = m_answerer()) {
            takeRows(std::move(*answer));
            return;
        }
        if (m_answerComing && m_answerComing()) {
            m_waitingForAnswer = true;
            setRefreshing(true);
            return;
        }
    }
    if (m_master && masterRowValues().isEmpty()) {
        // Without a master row the parameters are null and match nothing.
        if (Active())
            dropRows();
        return;
    }
    readInBackground();
}

void QueryDataset::readDeferredRowsSoon()
{
    if (rowsDeferred() && !isRefreshing())
        refresh();
}

void QueryDataset::answerMayHaveCome()
{
    if (m_waitingForAnswer)
        refresh();
}

void QueryDataset::readInBackground()
{
    // Prepared here as well, which is quick: it tells the text the store takes and the
    // parameters' values, by position.
    // A statement the store refuses, or a store that cannot be reached, fails here.
    std::optional<PreparedRead> prepared;
    try {
        prepared.emplace(prepareReadText());
    } catch (const DatabaseError& error) {
        fail(error.text());
    }
    BackgroundRead::Request request{
        connection().path(), prepared->sql, {}, prepared->read.firstColumnIsRowId};
    const Statement& statement = prepared->read.statement;
    for (int i = 1; i <= statement.parameterCount(); ++i) {
        const QString name = statement.parameterName(i);
        request.parameters.push_back(name.isEmpty() ? QVariant() : parameterValue(name));
    }
    auto* read = new BackgroundRead(std::move(request), this);
    m_backgroundRead = read;
    connect(read, &BackgroundRead::finished, this, [this, read] { backgroundReadFinished(read); });
    setRefreshing(true);
}

void QueryDataset::backgroundReadFinished(BackgroundRead* read)
{
    read->deleteLater();
    // A newer refresh, or a close or an open, took its place.
    if (read != m_backgroundRead)
        return;
    m_backgroundRead = nullptr;
    std::optional<KnownRows> rows = read->takeRows();
    if (!rows) {
        setRefreshing(false);
        emit readingFailed(Name() + QStringLiteral(": ") + read->error());
        return;
    }
    takeRows(std::move(*rows));
}

void QueryDataset::takeRows(KnownRows rows)
{
    if (Active() && state() != State::Browse) {
        // A row is being typed in meanwhile: the rows shown stay.
        giveUpRefresh();
        return;
    }
    m_refreshing = false;
    m_waitingForAnswer = false;
    m_openedLines = SQL.lines();
    replaceRows(std::move(rows), m_refreshKeepsCurrent);
    emit refreshingChanged();
}

void QueryDataset::setRefreshing(bool refreshing)
{
    if (m_refreshing == refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}

void QueryDataset::giveUpRefresh()
{
    m_waitingForAnswer = false;
    // Its rows are dropped when they come.
    m_backgroundRead = nullptr;
    setRefreshing(false);
}
