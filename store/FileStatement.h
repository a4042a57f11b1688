#pragma once

#include "store/StatementBackend.h"

struct sqlite3;

// One prepared statement on an SQLite file. Failures throw DatabaseError with the
// file's own text.
class FileStatement : public StatementBackend
{
public:
    // Refuses an empty text and a text of more than one statement.
    FileStatement(sqlite3* db, const QString& sql);
    ~FileStatement() override;
    FileStatement(const FileStatement&) = delete;
    FileStatement& operator=(const FileStatement&) = delete;

    void bind(int index, const QVariant& value) override;
    bool step() override;
    void reset() override;

    int columnCount() const override;
    QVariant value(int column) const override;
    qint64 integer(int column) const override;
    QByteArray bytes(int column) const override;
    QByteArrayView utf8(int column) const override;
    QString columnName(int column) const override;
    QString originTable(int column) const override;
    QString originColumn(int column) const override;
    QString declaredType(int column) const override;
    bool isRowIdentity(int column) const override;
    int changes() const override;
    int parameterCount() const override;
    QString parameterName(int index) const override;

    sqlite3_stmt* fileHandle() const override { return m_statement; }

private:
    [[noreturn]] void fail() const;
    void requireNoFurtherStatement(const char* tail) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};
