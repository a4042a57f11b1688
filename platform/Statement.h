#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement, the only way this program talks to the
// store; every failure throws DatabaseError with the store's own text.
class Statement
{
public:
    // Refuses an empty text and a text of more than one statement.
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
    // The column's bytes as stored, unconverted.
    QByteArray bytes(int column) const;

    // For reading what SQLite tells of the columns and parameters.
    sqlite3_stmt* handle() const { return m_statement; }

private:
    [[noreturn]] void fail() const;
    void requireNoFurtherStatement(const char* tail) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};
