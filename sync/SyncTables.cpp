/*
 * Checks for and creates the sync's four tables on a Connection; every CREATE uses IF NOT EXISTS,
 * so create can run on a directory where some tables already exist.
 */
#include "sync/SyncTables.h"

#include "store/Connection.h"

bool SyncTables::exist(const Connection& connection)
{
    // Only SyncCard is looked up, so a directory that has the other sync tables but lacks this one
    // counts as having none.
    return connection.hasTable(QStringLiteral("SyncCard"));
}

void SyncTables::create(Connection& connection)
{
    // A table that already exists is left exactly as it is, even if its columns differ from these.
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncSettings (Server TEXT NOT NULL, "
                                      "UserName TEXT NOT NULL, Book TEXT NOT "
                                      "NULL, FallbackGroup TEXT NOT NULL, IntervalMinutes INTEGER NOT NULL, "
                                      "TrustedFingerprint TEXT NOT NULL)"));
    connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS SyncBook (Book TEXT NOT NULL, Token TEXT NOT NULL)"));
    // Href is the primary key, so inserting a second row with the same href fails.
    connection.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS SyncCard (Href TEXT PRIMARY KEY, PhoneRow INTEGER NOT NULL, Uid TEXT NOT "
        "NULL, ETag TEXT NOT NULL, Fields TEXT NOT NULL, Name TEXT NOT NULL)"));
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncConflict (Kept TEXT NOT NULL, Name "
                                      "TEXT NOT NULL, Card TEXT NOT NULL)"));
}
