#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

// One prepared statement as a store runs it: an SQLite file (FileStatement) or a
// PostgreSQL server (ServerQuery). Statement hands every call to one of them.
class StatementBackend
{
public:
    virtual ~StatementBackend() = default;

    virtual void bind(int index, const QVariant& value) = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;

    virtual int columnCount() const = 0;
    virtual QVariant value(int column) const = 0;
    virtual qint64 integer(int column) const { return value(column).toLongLong(); }
    virtual QByteArray bytes(int column) const { return value(column).toByteArray(); }
    virtual QByteArrayView utf8(int column) const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString originTable(int column) const = 0;
    virtual QString originColumn(int column) const = 0;
    virtual QString declaredType(int column) const = 0;
    virtual bool isRowIdentity(int column) const = 0;
    virtual int changes() const = 0;
    virtual int parameterCount() const = 0;
    virtual QString parameterName(int index) const = 0;

    // The SQLite statement, for the snapshot's fast fill; null on a server.
    virtual sqlite3_stmt* fileHandle() const { return nullptr; }
};
