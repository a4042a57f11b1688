#pragma once

#include <QByteArray>
#include <QString>

struct pg_conn;
struct sqlite3;

// One open SQLite database file. The connection never creates the file: a
// missing file is an error. Text comparison on this connection follows Persian
// rules: NOCASE columns sort in Persian alphabetical order, and LIKE ignores
// letter case and the Arabic/Persian yeh and kaf variants.
class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    enum class Access
    {
        ReadWrite,
        ReadOnly
    };

    // Opens an existing database file, or the store on a PostgreSQL server when
    // location is a postgresql:// URI; throws DatabaseError.
    void open(const QString& location, Access access = Access::ReadWrite);
    static bool isServerLocation(const QString& location);
    // The location as it may be shown: a server's address without any password, in
    // "user:password@" or as a password= (or sslpassword=) anywhere in its query.
    static QString shownLocation(const QString& location);
    // Waiting time for a server to answer a connection, unless the address says otherwise.
    static constexpr int ServerConnectTimeoutSeconds = 10;
    void close();
    bool isOpen() const { return m_db != nullptr || m_server != nullptr; }
    // The store open is a PostgreSQL server; asking never touches the connection.
    bool isServer() const { return m_server != nullptr; }
    // Tells one state of the directory from another: it differs after anyone, on this
    // connection or another, committed a change to the directory. Empty when it cannot
    // be told, or while this connection's own transaction is open.
    QByteArray changeStamp() const;
    sqlite3* handle() const { return m_db; }
    // The server connection, made anew first when the server dropped it: the
    // operation that found it dropped failed with the server's reason, the next
    // one works again.
    // A server that cannot be reached again throws DatabaseError with its reason.
    pg_conn* server() const;
    // The server dropped the connection, or did not answer in time: the failure was
    // not the server refusing a statement.
    bool lost() const;
    // The file open, as the store names it.
    QString path() const;

    // Runs statements that return no rows; throws DatabaseError with the store's text.
    void execute(const QString& sql);
    // Begins a transaction that writes: on a file it takes the write lock at once, so
    // that it waits for another writer at the start instead of failing half-way; on a
    // server every such writer takes one lock of the program's (ServerCall::beginWriting)
    // and waits for the one before it, within the statement time limit.
    void beginWriting();
    // A transaction is open: begun and neither committed nor ended by a failure or a
    // lost connection.
    bool inTransaction() const;
    // The row number the last insert gave.
    qint64 lastInsertedRow() const;
    // Rows changed through this connection since it was opened.
    qint64 totalChanges() const;

    // Waiting time for a lock held by another process before a write gives up.
    static constexpr int BusyTimeoutMs = 5000;

    // The schema of the program's tables on a server.
    static constexpr const char* ServerSchema = "phonebook";

private:
    void openServer(const QString& uri);
    void startServerSession() const;

    sqlite3* m_db = nullptr;
    // Reconnecting keeps the connection what it was to its users.
    mutable pg_conn* m_server = nullptr;
    QString m_location;
};
