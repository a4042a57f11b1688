#pragma once

#include "store/Statement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

class Connection;
struct pg_conn;

// Reads every row of a SELECT once, in its order, each column as the store's
// UTF-8 text (as Statement::utf8 gives it): on a file the statement stepped; on a
// server COPY (SELECT ...) TO STDOUT, each row taken as it arrives instead of the
// whole result first, so that the reader works on the rows while the server still
// sends them (BulkInsert writes them).
class BulkRead
{
public:
    // Throws DatabaseError.
    BulkRead(const Connection& connection, const QString& select);
    // A server's copy not read to its end is cancelled; the transaction it ran in
    // then fails and is rolled back.
    ~BulkRead();
    BulkRead(const BulkRead&) = delete;
    BulkRead& operator=(const BulkRead&) = delete;

    // Runs to the next row; false when there are no more. Throws DatabaseError.
    bool next();
    // A null view for NULL, an empty one for an empty text. Valid until the next row.
    QByteArrayView utf8(int column) const;

private:
    // The row as COPY's text format gives it, its escapes undone: the fields point
    // into the line itself unless it holds an escape.
    void takeRow(char* line, qsizetype length);

    struct Field
    {
        qsizetype start = 0;
        qsizetype size = 0;
        bool null = false;
    };

    std::optional<Statement> m_statement; // on a file
    pg_conn* m_server = nullptr;          // on a server
    bool m_copying = false;
    char* m_line = nullptr;       // the server's row, held until the next
    const char* m_text = nullptr; // where the fields are: m_line or m_row
    QByteArray m_row;
    QList<Field> m_fields;
};
