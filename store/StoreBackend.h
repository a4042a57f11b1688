#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class StatementBackend;
struct pg_conn;
struct sqlite3;

// One open store as Connection uses it: an SQLite file (FileStore) or the
// directory on a PostgreSQL server (ServerStore). Connection hands every call to
// one of them; see Connection for what each call means.
class StoreBackend
{
public:
    virtual ~StoreBackend() = default;

    virtual bool isServer() const = 0;
    virtual std::unique_ptr<StatementBackend> prepare(const QString& sql) const = 0;
    virtual void execute(const QString& sql) = 0;
    virtual void beginWriting() = 0;
    virtual bool inTransaction() const = 0;
    virtual qint64 lastInsertedRow() const = 0;
    virtual qint64 totalChanges() const = 0;
    virtual QString path() const = 0;
    virtual QByteArray changeStamp() const = 0;
    virtual bool lost() const = 0;
    virtual void backUpInto(const QString& file) = 0;
    virtual void restoreFrom(const QString& file) = 0;
    virtual QStringList integrityCheck() = 0;
    virtual QString notice() const { return {}; }

    // The engines' own handles, for the tests and the benchmark that compare with them.
    virtual sqlite3* fileHandle() const { return nullptr; }
    virtual pg_conn* serverHandle() const { return nullptr; }
};
