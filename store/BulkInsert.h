#pragma once

#include "store/Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class BulkRead;
class Connection;
struct pg_conn;

// Adds many rows to one table, within the caller's writing transaction: on a file
// one INSERT prepared once and run for each row; on a server COPY ... FROM STDIN,
// the rows streamed in COPY's text format instead of a round trip each. On a
// server the columns may include the table's row identity, which COPY writes as
// given.
class BulkInsert
{
public:
    BulkInsert(Connection& connection, const QString& table, const QStringList& columns);
    // A copy left unfinished is ended so that the server drops its rows; the
    // caller's transaction then fails and is rolled back.
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    // One row, its values in the columns' order as Statement::bind takes them;
    // throws DatabaseError.
    void add(const QVariantList& row);
    // The row `read` is on, its columns in the columns' order, as the store gives
    // their text: a file's INTEGER columns take a number's text as the number.
    // Throws DatabaseError.
    void add(const BulkRead& read);
    // Sends the rows not yet sent and waits for the store to write them; throws
    // DatabaseError.
    void finish();

private:
    // Before a row is added to the server's copy.
    void startRow();
    // After it: hands on a full piece, and ends a copy of RowsPerCopy rows.
    void endRow();
    void endCopy();

    std::optional<Statement> m_insert; // on a file
    pg_conn* m_server = nullptr;       // on a server
    QByteArray m_copyStatement;
    QByteArray m_rows; // rows of the open COPY not yet handed to the server
    int m_rowsInCopy = 0;
    bool m_copying = false;
    qsizetype m_columnCount;
};
