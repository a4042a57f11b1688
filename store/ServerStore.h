#pragma once

#include "store/StoreBackend.h"

// The directory on a PostgreSQL server, open for Connection, in the schema
// Connection::ServerSchema. A connection the server dropped is made anew where
// the next statement runs: the operation that found it dropped failed with the
// server's reason, the next one works again.
class ServerStore : public StoreBackend
{
public:
    // Connects to the server at the postgresql:// `uri`; throws DatabaseError.
    ServerStore(const QString& uri, bool readOnly);
    ~ServerStore() override;
    ServerStore(const ServerStore&) = delete;
    ServerStore& operator=(const ServerStore&) = delete;

    // The location without any password, in "user:password@" or as a password= (or
    // sslpassword=) anywhere in its query.
    static QString shownLocation(const QString& location);

    bool isServer() const override { return true; }
    std::unique_ptr<StatementBackend> prepare(const QString& sql) const override;
    void execute(const QString& sql) override;
    void beginWriting() override;
    bool inTransaction() const override;
    qint64 lastInsertedRow() const override;
    qint64 totalChanges() const override { return 0; }
    QString path() const override { return m_location; }
    // The directory's own counter of changes (ServerChangeStamp). A directory made
    // before it had one is given it when the role may; otherwise the server's
    // snapshot tells the changes, which also moves with other databases' writes.
    QByteArray changeStamp() const override;
    bool lost() const override;
    void backUpInto(const QString& file) override;
    void restoreFrom(const QString& file) override;
    // A server keeps its own pages whole: nothing to report.
    QStringList integrityCheck() override { return {}; }
    pg_conn* serverHandle() const override { return m_server; }
    // Opening brings the server's text rules up to the program's when they are
    // older and this role may (ServerTextUpgrade); otherwise this says so.
    QString notice() const override { return m_notice; }

private:
    // The connection for the next statement, made anew when the server dropped it;
    // throws DatabaseError when the server cannot be reached again.
    pg_conn* connection() const;
    void startSession() const;
    QByteArray readCounter() const;
    bool addCounter() const;

    mutable pg_conn* m_server = nullptr;
    QString m_location;
    bool m_readOnly;
    QString m_notice;
    // The directory has no counter this connection may read or add.
    mutable bool m_withoutCounter = false;
};
