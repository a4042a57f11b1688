/*
 * Runs every PostgreSQL round trip asynchronously through libpq and waits for it against one
 * deadline of answerSeconds(). Each send function hands PQsend's outcome to wait, which polls the
 * socket until results arrive and returns the first failing result or else the last one; a COPY's
 * opening result returns at once. COPY data then flows through putCopyData/endCopy or getCopyData,
 * which switch libpq to non-blocking mode and flush or poll under their own deadlines. When a
 * deadline passes, giveUp shuts the socket and throws DatabaseError, and copyFailed throws with
 * the server's reason when one can be read.
 */
#include "store/ServerCall.h"

#include "store/DatabaseError.h"
#include "store/ServerQuery.h"
#include "store/UserText.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <cerrno>
#include <chrono>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Used when PHONEBOOK_SERVER_TIMEOUT is unset, not a number, zero or negative.
constexpr int DefaultStatementSeconds = 30;
// Time for the server's own "canceling statement due to statement timeout" to arrive.
constexpr int AnswerMarginSeconds = 5;

// A warning-level PGRES_NONFATAL_ERROR counts as a failure too; an empty query or a COPY start
// does not.
bool failed(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR || status == PGRES_FATAL_ERROR;
}

// Only the first six characters after trimming are compared, so " end transaction" gives "END TR",
// which starts with END and counts.
bool isCommit(const QByteArray& sql)
{
    const QByteArray word = sql.trimmed().left(6).toUpper();
    return word == "COMMIT" || word.startsWith("END");
}

// libpq in non-blocking mode for as long as it lives: rows for a COPY are queued
// and sent as the socket takes them, so that waiting for a server that takes none
// has a time limit too.
class NonBlocking
{
public:
    // The destructor restores blocking mode even when a throw leaves the scope, so later calls on
    // the connection block as before.
    explicit NonBlocking(PGconn* server) : m_server(server) { PQsetnonblocking(m_server, 1); }
    ~NonBlocking() { PQsetnonblocking(m_server, 0); }
    NonBlocking(const NonBlocking&) = delete;
    NonBlocking& operator=(const NonBlocking&) = delete;

private:
    PGconn* m_server;
};

} // namespace

// Read again on each call; "0", "-5" or "abc" give the default of 30.
int ServerCall::statementSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PHONEBOOK_SERVER_TIMEOUT", &ok);
    return ok && seconds > 0 ? seconds : DefaultStatementSeconds;
}

// With the defaults this is 30 + 5 = 35 seconds.
int ServerCall::answerSeconds()
{
    return statementSeconds() + AnswerMarginSeconds;
}

// committing only chooses which message giveUp throws on a timeout.
PGresult* ServerCall::exec(PGconn* server, const QByteArray& sql)
{
    return wait(server, PQsendQuery(server, sql.constData()), isCommit(sql));
}

PGresult* ServerCall::prepare(PGconn* server, const QByteArray& name, const QByteArray& sql)
{
    return wait(server, PQsendPrepare(server, name.constData(), sql.constData(), 0, nullptr), false);
}

PGresult* ServerCall::execPrepared(PGconn* server, const QByteArray& name, int count,
                                   const char* const* values, const int* lengths)
{
    return wait(server, PQsendQueryPrepared(server, name.constData(), count, values, lengths, nullptr, 0),
                false);
}

PGresult* ServerCall::execParams(PGconn* server, const QByteArray& sql, int count, const char* const* values)
{
    return wait(server,
                PQsendQueryParams(server, sql.constData(), count, nullptr, values, nullptr, nullptr, 0),
                false);
}

PGresult* ServerCall::describePrepared(PGconn* server, const QByteArray& name)
{
    return wait(server, PQsendDescribePrepared(server, name.constData()), false);
}

// One deadline covers all results of the call, not each result in turn.
PGresult* ServerCall::wait(PGconn* server, bool sent, bool committing)
{
    if (!sent)
        return nullptr;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(answerSeconds());
    // A string of statements gives a result each: the first failure is the one to
    // tell, else the last result.
    PGresult* kept = nullptr;
    for (;;) {
        // PQisBusy stays true until a whole result has been read, so the poll loop runs until
        // then.
        while (PQisBusy(server)) {
            // Rounding up keeps 0.4 ms left as 1 ms instead of 0, so poll waits briefly rather
            // than spinning; left reaches 0 or below only once the deadline has passed.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                // giveUp never returns, so the kept result is freed first.
                PQclear(kept);
                giveUp(server, committing);
            }
            pollfd socket{PQsocket(server), POLLIN, 0};
            // EINTR just repeats the loop with the time left computed afresh.
            if (poll(&socket, 1, int(left)) < 0 && errno != EINTR)
                break;
            // A failed read means the connection broke; PQgetResult then gives whatever libpq has.
            if (!PQconsumeInput(server))
                break;
        }
        PGresult* result = PQgetResult(server);
        if (!result)
            break;
        // A COPY's first result opens its transfer: nothing more comes until it ends.
        const ExecStatusType status = PQresultStatus(result);
        // Any result kept so far is dropped, and the caller continues the transfer.
        if (status == PGRES_COPY_IN || status == PGRES_COPY_OUT) {
            PQclear(kept);
            return result;
        }
        // Once a failure is kept, later results are dropped: for "BEGIN; bad; SELECT 1" the error
        // of "bad" is returned.
        if (kept && failed(kept)) {
            PQclear(result);
        } else {
            PQclear(kept);
            kept = result;
        }
    }
    return kept;
}

void ServerCall::giveUp(PGconn* server, bool committing)
{
    // Closing our end lets libpq see the connection gone at once; the server, once
    // it runs again, reads the end too and rolls back the open transaction.
    shutdown(PQsocket(server), SHUT_RDWR);
    // Reads what is left after the shutdown, so libpq notes the closed socket; the queued results
    // are then freed.
    PQconsumeInput(server);
    while (PGresult* rest = PQgetResult(server))
        PQclear(rest);
    const QString seconds = QString::number(answerSeconds());
    // After a commit times out, it may or may not have taken effect, so the message asks the user
    // to read the data again.
    if (committing)
        throw DatabaseError(UserText::pick(
            QStringLiteral("The server did not answer the commit within %1 seconds; whether the change was "
                           "written is not known: read it again. The next operation connects again.")
                .arg(seconds),
            QStringLiteral("سرور در %1 ثانیه به ثبت پاسخ نداد؛ معلوم نیست تغییر نوشته شد یا نه: دوباره "
                           "بخوانید. کار بعدی دوباره به سرور وصل می‌شود.")
                .arg(UserText::persianDigits(seconds))));
    throw DatabaseError(UserText::pick(
        QStringLiteral("The server did not answer within %1 seconds; nothing was written. The next operation "
                       "connects again.")
            .arg(seconds),
        QStringLiteral("سرور در %1 ثانیه پاسخ نداد؛ چیزی نوشته نشد. کار بعدی دوباره به سرور وصل "
                       "می‌شود.")
            .arg(UserText::persianDigits(seconds))));
}

void ServerCall::run(PGconn* server, const QByteArray& sql)
{
    PGresult* result = exec(server, sql);
    if (!result)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(server)).trimmed());
    // The reason is taken before PQclear frees the result it comes from.
    const bool ok = !failed(result);
    const QString reason = ServerQuery::reasonOf(result);
    PQclear(result);
    if (!ok)
        throw DatabaseError(reason);
}

void ServerCall::startCopy(PGconn* server, const QByteArray& sql)
{
    PGresult* result = exec(server, sql);
    if (!result)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(server)).trimmed());
    // Any other status, even a plain success, means the statement was not a COPY.
    const bool started = PQresultStatus(result) == PGRES_COPY_IN || PQresultStatus(result) == PGRES_COPY_OUT;
    const QString reason = started ? QString() : ServerQuery::reasonOf(result);
    PQclear(result);
    if (!started)
        throw DatabaseError(reason);
}

void ServerCall::putCopyData(PGconn* server, const QByteArray& rows)
{
    const NonBlocking during(server);
    int put = 0;
    // In non-blocking mode 0 means libpq's buffer is full; flushing makes room before the rows are
    // put again.
    while ((put = PQputCopyData(server, rows.constData(), int(rows.size()))) == 0)
        flushCopy(server);
    if (put < 0)
        copyFailed(server);
    // Sends the queued rows before the destructor restores blocking mode.
    flushCopy(server);
}

void ServerCall::endCopy(PGconn* server, const QByteArray& failure)
{
    {
        // The braces restore blocking mode before waiting for the server's verdict.
        const NonBlocking during(server);
        int ended = 0;
        // A null message ends the copy normally; a non-empty failure makes the server drop the
        // rows.
        while ((ended = PQputCopyEnd(server, failure.isEmpty() ? nullptr : failure.constData())) == 0)
            flushCopy(server);
        if (ended < 0)
            copyFailed(server);
        flushCopy(server);
    }
    // sent is true because PQputCopyEnd already sent the end; this only collects the results.
    PGresult* result = wait(server, true, false);
    if (!result)
        throw DatabaseError(QString::fromUtf8(PQerrorMessage(server)).trimmed());
    const bool written = PQresultStatus(result) == PGRES_COMMAND_OK;
    const QString reason = written ? QString() : ServerQuery::reasonOf(result);
    PQclear(result);
    if (!written)
        throw DatabaseError(reason);
}

int ServerCall::getCopyData(PGconn* server, char** row)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(answerSeconds());
    for (;;) {
        // Without waiting: 0 when no whole row has arrived yet.
        const int length = PQgetCopyData(server, row, 1);
        if (length > 0)
            return length;
        // -1 means the transfer is over; the final result tells whether the copy succeeded, and a
        // null result counts as a failure with the connection's error.
        if (length == -1) {
            PGresult* result = wait(server, true, false);
            const bool copied = PQresultStatus(result) == PGRES_COMMAND_OK;
            const QString reason = result ? ServerQuery::reasonOf(result) : QString();
            PQclear(result);
            if (!copied)
                throw DatabaseError(reason.isEmpty() ? QString::fromUtf8(PQerrorMessage(server)).trimmed()
                                                     : reason);
            return -1;
        }
        // -2 is libpq's error return.
        if (length < -1)
            copyFailed(server);
        // The deadline starts again with each call, so each row gets its own answerSeconds().
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            giveUp(server, false);
        pollfd socket{PQsocket(server), POLLIN, 0};
        if (poll(&socket, 1, int(left)) < 0 && errno != EINTR)
            copyFailed(server);
        if (!PQconsumeInput(server))
            copyFailed(server);
    }
}

// The cancel's own error text is ignored; draining the rows then makes the server's cancellation
// arrive as a DatabaseError, which is swallowed.
void ServerCall::cancelCopy(PGconn* server)
{
    if (PGcancel* cancel = PQgetCancel(server)) {
        char reason[256];
        PQcancel(cancel, reason, sizeof reason);
        PQfreeCancel(cancel);
    }
    try {
        char* row = nullptr;
        while (getCopyData(server, &row) > 0)
            PQfreemem(row);
    } catch (const DatabaseError&) {
        // Expected: the server tells of the copy it cancelled.
    }
}

void ServerCall::flushCopy(PGconn* server)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(answerSeconds());
    for (;;) {
        // PQflush returns 1 while data is still queued, 0 when all is sent.
        const int flushed = PQflush(server);
        if (flushed == 0)
            return;
        if (flushed < 0)
            copyFailed(server);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            giveUp(server, false);
        // POLLOUT waits for room in the socket, and POLLIN catches an error the server sent
        // meanwhile.
        pollfd socket{PQsocket(server), POLLOUT | POLLIN, 0};
        if (poll(&socket, 1, int(left)) < 0 && errno != EINTR)
            copyFailed(server);
        // The server may have answered already: an error that ended the copy.
        if ((socket.revents & POLLIN) != 0 && !PQconsumeInput(server))
            copyFailed(server);
    }
}

void ServerCall::copyFailed(PGconn* server)
{
    // When the server ended the copy, its reason is in the result it sent.
    PGresult* result = PQstatus(server) == CONNECTION_OK ? wait(server, true, false) : nullptr;
    const QString reason = result && failed(result) ? ServerQuery::reasonOf(result) : QString();
    PQclear(result);
    throw DatabaseError(reason.isEmpty() ? QString::fromUtf8(PQerrorMessage(server)).trimmed() : reason);
}

void ServerCall::beginWriting(PGconn* server)
{
    // The transaction must exist before the lock, because the lock is held until that transaction
    // ends.
    run(server, "BEGIN");
    try {
        // Waits for another writer's commit, within the statement's time limit.
        run(server, "SELECT pg_advisory_xact_lock(" + QByteArray::number(WriteLockKey) + ")");
    } catch (const DatabaseError&) {
        // Without this, a lock that timed out would leave an open transaction behind BEGIN.
        rollBack(server);
        throw;
    }
}

void ServerCall::rollBack(PGconn* server)
{
    // With no connection, or no transaction open, there is nothing to roll back.
    if (PQstatus(server) != CONNECTION_OK || PQtransactionStatus(server) == PQTRANS_IDLE)
        return;
    try {
        run(server, "ROLLBACK");
    } catch (const DatabaseError&) {
        // The failure that led here is the one to tell; a lost connection rolls back anyway.
    }
}

// Only the first word is checked, case-insensitively: "  Update t set x=1" matches, and "select
// ..." does not.
bool ServerCall::changesRows(const QString& sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|merge)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}
