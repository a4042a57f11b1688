#include "store/Statement.h"

#include "store/Connection.h"
#include "store/FileStatement.h"
#include "store/StatementBackend.h"

Statement::Statement(sqlite3* db, const QString& sql) : m_query(std::make_unique<FileStatement>(db, sql)) {}

Statement::Statement(const Connection& connection, const QString& sql) : m_query(connection.prepare(sql)) {}

Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

void Statement::bind(int index, const QVariant& value)
{
    m_query->bind(index, value);
}

bool Statement::step()
{
    return m_query->step();
}

void Statement::reset()
{
    m_query->reset();
}

int Statement::columnCount() const
{
    return m_query->columnCount();
}

QVariant Statement::value(int column) const
{
    return m_query->value(column);
}

qint64 Statement::integer(int column) const
{
    return m_query->integer(column);
}

QByteArrayView Statement::utf8(int column) const
{
    return m_query->utf8(column);
}

QByteArray Statement::bytes(int column) const
{
    return m_query->bytes(column);
}

QString Statement::columnName(int column) const
{
    return m_query->columnName(column);
}

QString Statement::originTable(int column) const
{
    return m_query->originTable(column);
}

QString Statement::originColumn(int column) const
{
    return m_query->originColumn(column);
}

QString Statement::declaredType(int column) const
{
    return m_query->declaredType(column);
}

bool Statement::isRowIdentity(int column) const
{
    return m_query->isRowIdentity(column);
}

int Statement::parameterCount() const
{
    return m_query->parameterCount();
}

QString Statement::parameterName(int index) const
{
    return m_query->parameterName(index);
}

int Statement::changes() const
{
    return m_query->changes();
}

sqlite3_stmt* Statement::handle() const
{
    return m_query->fileHandle();
}
