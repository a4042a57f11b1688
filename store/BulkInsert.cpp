#include "store/BulkInsert.h"

#include "store/BulkRead.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerCall.h"

#include <sqlite3.h>

namespace {

// One COPY statement takes at most this many rows, so that each stays well within
// the server's time limit for a statement (ServerCall::statementSeconds).
constexpr int RowsPerCopy = 50000;
// Rows are handed to the server in pieces of about this size.
constexpr qsizetype PieceBytes = 256 * 1024;

// A text in COPY's text format: backslash, tab, newline and carriage return
// escaped, every other byte as it is.
void appendCopyText(QByteArray& rows, QByteArrayView text)
{
    qsizetype plain = 0; // the first byte not yet appended
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char* escaped = nullptr;
        switch (text[i]) {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        default:
            continue;
        }
        rows.append(text.sliced(plain, i - plain)).append(escaped);
        plain = i + 1;
    }
    rows.append(text.sliced(plain));
}

// COPY's text format marks NULL with \N.
constexpr QByteArrayView CopyNull = "\\N";

} // namespace

BulkInsert::BulkInsert(Connection& connection, const QString& table, const QStringList& columns)
    : m_columnCount(columns.size())
{
    const QString names = columns.join(QStringLiteral(", "));
    if (connection.isServer()) {
        m_server = connection.server();
        m_copyStatement = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, names).toUtf8();
        m_rows.reserve(PieceBytes + PieceBytes / 4);
    } else {
        m_insert.emplace(connection,
                         QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                             .arg(table, names, QStringLiteral(", ?").repeated(m_columnCount - 1)));
    }
}

BulkInsert::~BulkInsert()
{
    if (!m_copying)
        return;
    try {
        ServerCall::endCopy(m_server, "the copy was not finished");
    } catch (const DatabaseError&) {
        // Expected: the server reports the copy it dropped.
    }
}

void BulkInsert::add(const QVariantList& row)
{
    if (m_insert) {
        m_insert->reset();
        for (qsizetype column = 0; column < m_columnCount; ++column)
            m_insert->bind(int(column) + 1, row.value(column));
        m_insert->step();
        return;
    }
    startRow();
    for (qsizetype column = 0; column < m_columnCount; ++column) {
        if (column > 0)
            m_rows += '\t';
        const QVariant& value = row.value(column);
        if (value.isNull() || !value.isValid())
            m_rows += CopyNull;
        else
            appendCopyText(m_rows, value.toString().toUtf8());
    }
    endRow();
}

void BulkInsert::add(const BulkRead& read)
{
    if (m_insert) {
        sqlite3_stmt* insert = m_insert->handle();
        m_insert->reset();
        for (int column = 0; column < m_columnCount; ++column) {
            const QByteArrayView text = read.utf8(column);
            // The text stays where it is until the insert has run: `read` steps after it.
            const int bound = text.isNull() ? sqlite3_bind_null(insert, column + 1)
                                            : sqlite3_bind_text(insert, column + 1, text.data(),
                                                                int(text.size()), SQLITE_STATIC);
            if (bound != SQLITE_OK)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(insert))));
        }
        m_insert->step();
        return;
    }
    startRow();
    for (int column = 0; column < m_columnCount; ++column) {
        if (column > 0)
            m_rows += '\t';
        const QByteArrayView text = read.utf8(column);
        if (text.isNull())
            m_rows += CopyNull;
        else
            appendCopyText(m_rows, text);
    }
    endRow();
}

void BulkInsert::startRow()
{
    if (!m_copying) {
        ServerCall::startCopy(m_server, m_copyStatement);
        m_copying = true;
    }
}

void BulkInsert::endRow()
{
    m_rows += '\n';
    if (m_rows.size() >= PieceBytes) {
        ServerCall::putCopyData(m_server, m_rows);
        m_rows.resize(0);
    }
    if (++m_rowsInCopy == RowsPerCopy)
        endCopy();
}

void BulkInsert::finish()
{
    if (m_copying)
        endCopy();
}

void BulkInsert::endCopy()
{
    if (!m_rows.isEmpty())
        ServerCall::putCopyData(m_server, m_rows);
    m_rows.resize(0);
    m_rowsInCopy = 0;
    // Whatever the end brings, the copy is over: the server has written or dropped it.
    m_copying = false;
    ServerCall::endCopy(m_server);
}
