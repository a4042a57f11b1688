#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class StatementBackend;
struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, on an SQLite file or a PostgreSQL server: the only
// way this program talks to the store. Every failure throws DatabaseError with
// the store's own text.
class Statement
{
public:
    // Refuses an empty text and a text of more than one statement.
    Statement(const Connection& connection, const QString& sql);
    // On an SQLite file opened by someone else: the tests' and the benchmark's own handles.
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds parameter `index` (from 1): null, whole number, real number,
    // bytes as a blob, anything else as text.
    void bind(int index, const QVariant& value);
    // Runs to the next row; false when there are no more.
    bool step();
    // Makes the statement ready to run again with new parameters.
    void reset();

    int columnCount() const;
    // Text as QString, whole numbers as qint64, reals as double, null as QVariant().
    QVariant value(int column) const;
    QString text(int column) const { return value(column).toString(); }
    // The column as a whole number, 0 for null.
    qint64 integer(int column) const;
    // The column's bytes as stored, unconverted.
    QByteArray bytes(int column) const;
    // The column as UTF-8 text, a number in its decimal form, without a copy: what a
    // bulk copy of rows hands on (BulkInsert). A null view for NULL, an empty one for
    // an empty text. Valid until the next step.
    QByteArrayView utf8(int column) const;

    // What the store tells of a result column: its name, the table and column it
    // is read from (empty for a computed column), and the declared type.
    QString columnName(int column) const;
    QString originTable(int column) const;
    QString originColumn(int column) const;
    QString declaredType(int column) const;
    // The column is the store's own numbering of its table's rows (an INTEGER
    // PRIMARY KEY), which nobody else may write.
    bool isRowIdentity(int column) const;

    // Rows changed by the statement, once it has run.
    int changes() const;

    // Parameters count from 1; a named one (":code") is given without its mark,
    // a positional one ("?") as an empty text.
    int parameterCount() const;
    QString parameterName(int index) const;

    // The SQLite statement, for the snapshot's fast fill; null on a server.
    sqlite3_stmt* handle() const;

private:
    std::unique_ptr<StatementBackend> m_query;
};
