#include "store/QueryDataset.h"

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
    std::optional<ReadStatement> read;
    if (!rewritten.isEmpty()) {
        std::optional<Statement> withIdentity = preparedIfTaken(connection(), rewritten);
        if (withIdentity && fromOneTable(*withIdentity, 1))
            read.emplace(ReadStatement{std::move(*withIdentity), true});
    }
    if (!read)
        read.emplace(ReadStatement{Statement(connection(), text), false});
    bindParameters(read->statement);
    m_followedMasterRow = masterRowValues();
    return std::move(*read);
}

void QueryDataset::setStatement(const QStringList& lines, Answerer answerer)
{
    SQL.Clear();
    for (const QString& line : lines)
        SQL.Add(line);
    m_answeredLines = lines;
    m_answerer = std::move(answerer);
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
    if (m_master)
        return std::nullopt;
    if (m_answerGiven)
        return std::exchange(m_givenAnswer, std::nullopt);
    // Lines set since by anyone else are another statement.
    if (!m_answerer || SQL.lines() != m_answeredLines)
        return std::nullopt;
    return m_answerer();
}
