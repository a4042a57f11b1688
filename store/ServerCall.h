#pragma once

#include <QByteArray>
#include <QString>

struct pg_conn;
struct pg_result;

// Every round trip to a PostgreSQL server goes through here, so that none waits
// for ever: the server ends a statement after statementSeconds(), and the program
// stops waiting a few seconds later, when the server cannot act at all (its
// processes stopped, the network gone). A server that did not answer in time has
// its connection closed, so that the next operation connects again and the
// server rolls back whatever it had begun.
class ServerCall
{
public:
    // The server's limit for one statement; PHONEBOOK_SERVER_TIMEOUT sets it in seconds.
    static int statementSeconds();
    // How long the program waits for an answer: the server's own reason comes first
    // while the server is alive.
    static int answerSeconds();

    // The result of each call, or nullptr when it could not be sent (the
    // connection's error says why); throws DatabaseError when no answer came in time.
    static pg_result* exec(pg_conn* server, const QByteArray& sql);
    static pg_result* prepare(pg_conn* server, const QByteArray& name, const QByteArray& sql);
    static pg_result* execPrepared(pg_conn* server, const QByteArray& name, int count,
                                   const char* const* values, const int* lengths);
    static pg_result* execParams(pg_conn* server, const QByteArray& sql, int count,
                                 const char* const* values);
    static pg_result* describePrepared(pg_conn* server, const QByteArray& name);

    // Runs a statement that returns nothing the caller needs; throws DatabaseError
    // with the server's reason.
    static void run(pg_conn* server, const QByteArray& sql);
    // Begins a transaction that writes: every writer of the program's tables takes
    // one lock first, so that two writers follow one another as on a file.
    static void beginWriting(pg_conn* server);
    // Ends a failed transaction, when the connection still holds one.
    static void rollBack(pg_conn* server);
    // COPY ... FROM STDIN or TO STDOUT: starts the statement, whose rows then go
    // through putCopyData and end with endCopy, or come from getCopyData. Throws
    // DatabaseError with the server's reason.
    static void startCopy(pg_conn* server, const QByteArray& sql);
    // Hands rows in COPY's format to the server, waiting at most answerSeconds() for
    // it to take them; throws DatabaseError when the copy failed.
    static void putCopyData(pg_conn* server, const QByteArray& rows);
    // Ends the copy, and waits for the server to write its rows; throws DatabaseError
    // with the server's reason. With a `failure`, the server drops the rows sent.
    static void endCopy(pg_conn* server, const QByteArray& failure = {});

    // One row of a COPY ... TO STDOUT that startCopy began, in COPY's text format,
    // into `row` (to be freed with PQfreemem); its length, or -1 after the last row
    // once the server said that the copy went well. Waits at most answerSeconds()
    // for a row; throws DatabaseError with the server's reason.
    static int getCopyData(pg_conn* server, char** row);
    // Stops a COPY ... TO STDOUT before its end: the server is asked to cancel it,
    // and what it sent meanwhile is dropped. The transaction it ran in has failed.
    static void cancelCopy(pg_conn* server);

    // A statement that changes rows: on a server it never runs on its own, so that a
    // connection lost before the commit leaves nothing written.
    static bool changesRows(const QString& sql);

    // The key of the lock beginWriting takes, one for all of the program's tables.
    static constexpr qint64 WriteLockKey = 0x70686f6e65626b; // "phonebk"

private:
    static pg_result* wait(pg_conn* server, bool sent, bool committing);
    // Sends what libpq holds for the server, without blocking for longer than answerSeconds().
    static void flushCopy(pg_conn* server);
    [[noreturn]] static void copyFailed(pg_conn* server);
    [[noreturn]] static void giveUp(pg_conn* server, bool committing);
};
