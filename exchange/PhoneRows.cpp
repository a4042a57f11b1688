/*
 * Hands each Phone row to a visitor in Row order. On a file this is a single stepping statement.
 * On a server it uses keyset batches, inside the caller's transaction or else inside a read-only
 * repeatable-read one of its own, which is rolled back on any exception.
 */
#include "exchange/PhoneRows.h"

#include "store/Connection.h"
#include "store/Statement.h"

#include <limits>

namespace {

// A batch of a few megabytes on the server.
constexpr int ServerBatchRows = 5000;

void eachBatch(Connection& connection, const QString& columns,
               const std::function<void(const Statement&)>& visit)
{
    Statement batch(connection,
                    QStringLiteral("SELECT %1, p.Row FROM Phone p WHERE p.Row > ? ORDER BY p.Row LIMIT %2")
                        .arg(columns)
                        .arg(ServerBatchRows));
    // p.Row is appended after the caller's columns, so it is the last column and the caller's
    // indices from 0 are unchanged.
    const int rowColumn = batch.columnCount() - 1;
    // Starts below any Row value, so the first batch begins at the lowest row.
    qint64 last = std::numeric_limits<qint64>::min();
    // Stops after a batch that returns fewer than ServerBatchRows rows. For 12000 rows the batches
    // hold 5000, 5000 and 2000; for exactly 10000, a third and empty query ends the loop.
    for (int rows = ServerBatchRows; rows == ServerBatchRows;) {
        batch.reset();
        batch.bind(1, last);
        for (rows = 0; batch.step(); ++rows) {
            visit(batch);
            last = batch.integer(rowColumn);
        }
    }
}

} // namespace

void PhoneRows::each(Connection& connection, const QString& columns,
                     const std::function<void(const Statement&)>& visit)
{
    if (!connection.isServer()) {
        Statement rows(connection, QStringLiteral("SELECT %1 FROM Phone p ORDER BY p.Row").arg(columns));
        while (rows.step())
            visit(rows);
        return;
    }
    if (connection.inTransaction()) {
        eachBatch(connection, columns, visit);
        return;
    }
    // The batches see the directory as it was at the first: a contact added or
    // removed meanwhile is neither doubled nor half there.
    connection.execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        eachBatch(connection, columns, visit);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // Rolls back only if the transaction is still open, for example when COMMIT itself did not
        // fail.
        if (connection.inTransaction())
            connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}
