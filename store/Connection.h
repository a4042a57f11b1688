#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class StatementBackend;
class StoreBackend;
struct pg_conn;
struct sqlite3;

// One open store: an SQLite database file (FileStore) or the directory on a
// PostgreSQL server (ServerStore), each behind the same calls. The connection
// never creates a file: a missing file is an error. Text comparison on this
// connection follows Persian rules: NOCASE columns sort in Persian alphabetical
// order, and LIKE ignores letter case and the Arabic/Persian yeh and kaf variants.
class Connection
{
public:
    Connection();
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
    bool isOpen() const { return m_store != nullptr; }
    // The store open is a PostgreSQL server: the only question about which store it
    // is; asking never touches the connection.
    bool isServer() const;
    // A table of that name is in the directory, on a server in its schema. Asked of
    // the catalogue, not by reading the table: on a server a failed statement would
    // end the transaction the caller is in.
    bool hasTable(const QString& name) const;
    // Tells one state of the directory from another: it differs after anyone, on this
    // connection or another, committed a change to the directory, and only then. Empty
    // when it cannot be told, or while this connection's own transaction is open. On a
    // server one small round trip.
    QByteArray changeStamp() const;
    // The engines' own handles, for the tests and the benchmark that compare with
    // them; null when the store is the other one. Asking never touches the connection.
    sqlite3* handle() const;
    pg_conn* server() const;
    // The server dropped the connection, or did not answer in time: the failure was
    // not the server refusing a statement. The next statement connects again.
    bool lost() const;
    // The file open, as the store names it.
    QString path() const;
    // What the user is to be told once about the store just opened, empty when
    // nothing: a server whose text rules are older than the program's and stay
    // so (ServerTextUpgrade), with who can bring them up to date.
    QString notice() const;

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
    // A statement prepared on this store; Statement(connection, sql) is the way to it.
    std::unique_ptr<StatementBackend> prepare(const QString& sql) const;

    // Inserts `rows` into `columns` of `table`, each row's values in the columns'
    // order, within the caller's transaction: on a file one statement prepared once,
    // on a server COPY (BulkInsert, which also takes rows one by one).
    void insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows);
    // An online backup of an open file into the empty file `file`: one committed state
    // of it, page by page, waiting for a writer as a write would. A server's directory
    // is copied by its rows instead (DirectoryCopy). Throws DatabaseError.
    void backUpInto(const QString& file);
    // Makes this open file the database file `file` holds, page by page in one write
    // transaction, as SQLite's online backup copies a file the other way: every other
    // connection to it, in this process or another, reads the new contents from its
    // next statement on. Waits for a reader or writer as a write would. Only a file
    // is restored so. Throws DatabaseError.
    void restoreFrom(const QString& file);
    // The file's integrity check: "ok" alone when it is whole, otherwise each finding;
    // nothing on a server, which keeps its pages whole itself.
    QStringList integrityCheck();
    // Makes the empty file at `path` a new database of `statements`; throws
    // DatabaseError with the file's own text.
    static void createFile(const QString& path, const QStringList& statements);

    // Waiting time for a lock held by another process before a write gives up.
    static constexpr int BusyTimeoutMs = 5000;

    // The schema of the program's tables on a server.
    static constexpr const char* ServerSchema = "phonebook";

private:
    std::unique_ptr<StoreBackend> m_store;
};
