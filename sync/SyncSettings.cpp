/*
 * Reads and writes the one row of sync settings kept in the directory's store. read gives nothing
 * until the sync tables exist and hold a row. write creates the tables when needed and replaces
 * the row within one transaction, so a failed write leaves the earlier settings in place.
 */
#include "sync/SyncSettings.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"
#include "sync/SyncTables.h"

std::optional<SyncSettings> SyncSettings::read(const Connection& connection)
{
    // Checked first so that a directory never set up is not queried for a table it lacks.
    if (!SyncTables::exist(connection))
        return std::nullopt;
    Statement kept(connection,
                   QStringLiteral("SELECT Server, UserName, Book, FallbackGroup, IntervalMinutes, "
                                  "TrustedFingerprint FROM SyncSettings LIMIT 1"));
    // Tables without a row, for example after a failed write was rolled back, count as not set up.
    if (!kept.step())
        return std::nullopt;
    SyncSettings settings;
    settings.server = QUrl(kept.text(0));
    settings.user = kept.text(1);
    settings.book = QUrl(kept.text(2));
    settings.fallbackGroup = kept.text(3);
    settings.intervalMinutes = int(kept.integer(4));
    settings.trustedFingerprint = kept.text(5);
    return settings;
}

void SyncSettings::write(Connection& connection, const SyncSettings& settings)
{
    connection.beginWriting();
    try {
        SyncTables::create(connection);
        // The old row is deleted first so the table keeps a single row and read's LIMIT 1 finds
        // the new one.
        connection.execute(QStringLiteral("DELETE FROM SyncSettings"));
        Statement insert(connection,
                         QStringLiteral("INSERT INTO SyncSettings (Server, UserName, Book, FallbackGroup, "
                                        "IntervalMinutes, TrustedFingerprint) VALUES (?, ?, ?, ?, ?, ?)"));
        insert.bind(1, settings.server.toString());
        insert.bind(2, settings.user);
        insert.bind(3, settings.book.toString());
        insert.bind(4, settings.fallbackGroup);
        insert.bind(5, settings.intervalMinutes);
        insert.bind(6, settings.trustedFingerprint);
        insert.step();
        connection.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        // The transaction is rolled back only while it is still open, since the failure may have
        // come from the COMMIT itself. The error is then thrown on to the caller.
        if (connection.inTransaction())
            connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}
