/*
 * Wraps one SQLite prepared statement, which the object owns and finalizes on destruction. The
 * constructor refuses a second statement after the first. bind and step run the statement, and
 * reset lets it run again. The column readers read the current result row. Every SQLite failure is
 * thrown as a DatabaseError with FileStoreError's reason for the connection.
 */
#include "store/FileStatement.h"

#include "store/DatabaseError.h"
#include "store/FileStoreError.h"

#include <sqlite3.h>

FileStatement::FileStatement(sqlite3* db, const QString& sql) : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // tail is left at the first byte after the first statement, for requireNoFurtherStatement to
    // check.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &m_statement, &tail) != SQLITE_OK)
        fail();
    // SQLite succeeds with a null statement when the text holds only whitespace or comments.
    if (!m_statement)
        throw DatabaseError(QStringLiteral("The statement text is empty"));
    // A throwing constructor runs no destructor, so the statement prepared above is finalized here
    // before rethrowing.
    try {
        requireNoFurtherStatement(tail);
    } catch (const DatabaseError&) {
        sqlite3_finalize(m_statement);
        throw;
    }
}

FileStatement::~FileStatement()
{
    sqlite3_finalize(m_statement);
}

// A second statement would run unseen, or not at all.
void FileStatement::requireNoFurtherStatement(const char* tail) const
{
    // Trailing whitespace or comments prepare to a null statement and are passed over, so "SELECT
    // 1; " is accepted while "SELECT 1; SELECT 2" throws.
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

void FileStatement::fail() const
{
    throw DatabaseError(FileStoreError::reason(m_db));
}

void FileStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    // Integer-like types, Bool included, bind as 64-bit integers. Any type not listed binds as
    // UTF-8 text, and SQLITE_TRANSIENT makes SQLite copy the bytes before the local arrays end.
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

bool FileStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void FileStatement::reset()
{
    // Clearing the bindings leaves every parameter NULL until bound again, so values from the
    // previous run do not carry into the next.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int FileStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QVariant FileStatement::value(int column) const
{
    // Integers read as qint64, reals as double and NULL as an invalid QVariant; text and blobs are
    // decoded as UTF-8 into a QString.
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

qint64 FileStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QByteArray FileStatement::bytes(int column) const
{
    // SQLite gives a null pointer for an empty blob, so the result is an empty QByteArray.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

QByteArrayView FileStatement::utf8(int column) const
{
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // An empty text is empty, not null.
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView("", 0);
}

QString FileStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

QString FileStatement::originTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_statement, column));
}

QString FileStatement::originColumn(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_statement, column));
}

QString FileStatement::declaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_statement, column));
}

bool FileStatement::isRowIdentity(int column) const
{
    // A column is the row identity only when it comes straight from a table column that is
    // AUTOINCREMENT or declared INTEGER PRIMARY KEY. An expression has no origin and fails at
    // once, and a failed metadata lookup also counts as not the identity.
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

int FileStatement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_statement);
}

QString FileStatement::parameterName(int index) const
{
    const char* name = sqlite3_bind_parameter_name(m_statement, index);
    // SQLite names keep their prefix character (':', '@', '$' or '?'), which is dropped here; a
    // nameless '?' gives an empty string.
    return name ? QString::fromUtf8(name + 1) : QString();
}

int FileStatement::changes() const
{
    // sqlite3_changes counts the rows changed by the connection's most recent INSERT, UPDATE or
    // DELETE, not necessarily by this statement.
    return sqlite3_changes(m_db);
}
