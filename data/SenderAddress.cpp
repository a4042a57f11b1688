/*
 * Keeps the envelope sender as at most one row of SenderAddress. store replaces whatever row was
 * there within the caller's transaction; write wraps it in a transaction of its own, and copy
 * moves one store's sender into another's open transaction.
 */
#include "data/SenderAddress.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"

namespace {

// Within the caller's writing transaction.
void store(Connection& connection, const SenderAddress& sender)
{
    // Created on first storing; IF NOT EXISTS lets every later save run the same statement.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS SenderAddress (Name TEXT NOT NULL, "
                                      "FirstLine TEXT NOT NULL, SecondLine TEXT NOT NULL)"));
    // Emptying first keeps the table at one row at most; a blank sender leaves it empty, which
    // read gives back as no sender.
    connection.execute(QStringLiteral("DELETE FROM SenderAddress"));
    // Trimmed before the test, so a sender of spaces only counts as empty.
    const SenderAddress kept{sender.name.trimmed(), sender.firstLine.trimmed(), sender.secondLine.trimmed()};
    if (kept.isEmpty())
        return;
    Statement insert(
        connection,
        QStringLiteral("INSERT INTO SenderAddress (Name, FirstLine, SecondLine) VALUES (?, ?, ?)"));
    insert.bind(1, kept.name);
    insert.bind(2, kept.firstLine);
    insert.bind(3, kept.secondLine);
    insert.step();
}

} // namespace

SenderAddress SenderAddress::read(const Connection& connection)
{
    if (!connection.hasTable(QStringLiteral("SenderAddress")))
        return {};
    Statement row(connection,
                  QStringLiteral("SELECT Name, FirstLine, SecondLine FROM SenderAddress LIMIT 1"));
    if (!row.step())
        return {};
    return {row.text(0), row.text(1), row.text(2)};
}

void SenderAddress::write(Connection& connection, const SenderAddress& sender)
{
    connection.beginWriting();
    try {
        store(connection, sender);
        connection.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        // The transaction may already have ended with a lost connection; the error is passed on
        // either way.
        if (connection.inTransaction())
            connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void SenderAddress::copy(const Connection& from, Connection& to)
{
    const SenderAddress sender = read(from);
    // An empty source writes nothing, so `to` keeps whatever sender it had.
    if (!sender.isEmpty())
        store(to, sender);
}
