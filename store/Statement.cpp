#include "store/Statement.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/FileStoreError.h"
#include "store/ServerQuery.h"

#include <sqlite3.h>
#include <utility>

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db)
{
    prepare(sql);
}

Statement::Statement(const Connection& connection, const QString& sql) : m_db(connection.handle())
{
    if (connection.server())
        m_server = std::make_unique<ServerQuery>(connection.server(), sql);
    else
        prepare(sql);
}

void Statement::prepare(const QString& sql)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_statement, &tail) != SQLITE_OK)
        fail();
    if (!m_statement)
        throw DatabaseError(QStringLiteral("The statement text is empty"));
    try {
        requireNoFurtherStatement(tail);
    } catch (const DatabaseError&) {
        sqlite3_finalize(m_statement);
        throw;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement::Statement(Statement&& other) noexcept
    : m_db(other.m_db), m_statement(std::exchange(other.m_statement, nullptr)),
      m_server(std::move(other.m_server))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_statement);
        m_db = other.m_db;
        m_statement = std::exchange(other.m_statement, nullptr);
        m_server = std::move(other.m_server);
    }
    return *this;
}

// A second statement would run unseen, or not at all.
void Statement::requireNoFurtherStatement(const char* tail) const
{
    while (tail && *tail) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, -1, &next, &rest) != SQLITE_OK)
            fail();
        if (next) {
            sqlite3_finalize(next);
            throw DatabaseError(QStringLiteral("The statement text holds more than one statement"));
        }
        tail = rest;
    }
}

void Statement::fail() const
{
    throw DatabaseError(FileStoreError::reason(m_db));
}

void Statement::bind(int index, const QVariant& value)
{
    if (m_server)
        return m_server->bind(index, value);
    int rc = SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_statement, index, value.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        rc = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
    if (rc != SQLITE_OK)
        fail();
}

bool Statement::step()
{
    if (m_server)
        return m_server->step();
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::reset()
{
    if (m_server)
        return m_server->reset();
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int Statement::columnCount() const
{
    if (m_server)
        return m_server->columnCount();
    return sqlite3_column_count(m_statement);
}

QVariant Statement::value(int column) const
{
    if (m_server)
        return m_server->value(column);
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_NULL:
        return {};
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
}

qint64 Statement::integer(int column) const
{
    if (m_server)
        return m_server->value(column).toLongLong();
    return sqlite3_column_int64(m_statement, column);
}

QByteArray Statement::bytes(int column) const
{
    if (m_server)
        return m_server->value(column).toByteArray();
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

QString Statement::columnName(int column) const
{
    if (m_server)
        return m_server->columnName(column);
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QString Statement::originTable(int column) const
{
    if (m_server)
        return m_server->originTable(column);
    return QString::fromUtf8(sqlite3_column_table_name(m_statement, column));
}

QString Statement::originColumn(int column) const
{
    if (m_server)
        return m_server->originColumn(column);
    return QString::fromUtf8(sqlite3_column_origin_name(m_statement, column));
}

QString Statement::declaredType(int column) const
{
    if (m_server)
        return m_server->declaredType(column);
    return QString::fromUtf8(sqlite3_column_decltype(m_statement, column));
}

bool Statement::isRowIdentity(int column) const
{
    if (m_server)
        return m_server->isRowIdentity(column);
    const char* table = sqlite3_column_table_name(m_statement, column);
    const char* origin = sqlite3_column_origin_name(m_statement, column);
    if (!table || !origin)
        return false;
    const char* declared = nullptr;
    int primaryKey = 0;
    int autoIncrement = 0;
    if (sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(m_statement, column), table, origin,
                                      &declared, nullptr, nullptr, &primaryKey, &autoIncrement) != SQLITE_OK)
        return false;
    return autoIncrement || (primaryKey && declared && qstricmp(declared, "INTEGER") == 0);
}

int Statement::parameterCount() const
{
    if (m_server)
        return m_server->parameterCount();
    return sqlite3_bind_parameter_count(m_statement);
}

QString Statement::parameterName(int index) const
{
    if (m_server)
        return m_server->parameterName(index);
    const char* name = sqlite3_bind_parameter_name(m_statement, index);
    return name ? QString::fromUtf8(name + 1) : QString();
}

int Statement::changes() const
{
    return m_server ? m_server->changes() : sqlite3_changes(m_db);
}
