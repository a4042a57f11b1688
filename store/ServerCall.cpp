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

constexpr int DefaultStatementSeconds = 30;
// Time for the server's own "canceling statement due to statement timeout" to arrive.
constexpr int AnswerMarginSeconds = 5;

bool failed(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR || status == PGRES_FATAL_ERROR;
}

bool isCommit(const QByteArray& sql)
{
    const QByteArray word = sql.trimmed().left(6).toUpper();
    return word == "COMMIT" || word.startsWith("END");
}

} // namespace

int ServerCall::statementSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PHONEBOOK_SERVER_TIMEOUT", &ok);
    return ok && seconds > 0 ? seconds : DefaultStatementSeconds;
}

int ServerCall::answerSeconds()
{
    return statementSeconds() + AnswerMarginSeconds;
}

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
        while (PQisBusy(server)) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                PQclear(kept);
                giveUp(server, committing);
            }
            pollfd socket{PQsocket(server), POLLIN, 0};
            if (poll(&socket, 1, int(left)) < 0 && errno != EINTR)
                break;
            if (!PQconsumeInput(server))
                break;
        }
        PGresult* result = PQgetResult(server);
        if (!result)
            break;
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
    PQconsumeInput(server);
    while (PGresult* rest = PQgetResult(server))
        PQclear(rest);
    const QString seconds = QString::number(answerSeconds());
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
    const bool ok = !failed(result);
    const QString reason = ServerQuery::reasonOf(result);
    PQclear(result);
    if (!ok)
        throw DatabaseError(reason);
}

void ServerCall::beginWriting(PGconn* server)
{
    run(server, "BEGIN");
    try {
        // Waits for another writer's commit, within the statement's time limit.
        run(server, "SELECT pg_advisory_xact_lock(" + QByteArray::number(WriteLockKey) + ")");
    } catch (const DatabaseError&) {
        rollBack(server);
        throw;
    }
}

void ServerCall::rollBack(PGconn* server)
{
    if (PQstatus(server) != CONNECTION_OK || PQtransactionStatus(server) == PQTRANS_IDLE)
        return;
    try {
        run(server, "ROLLBACK");
    } catch (const DatabaseError&) {
        // The failure that led here is the one to tell; a lost connection rolls back anyway.
    }
}

bool ServerCall::changesRows(const QString& sql)
{
    static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete|merge)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch();
}
