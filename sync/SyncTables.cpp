#include "sync/SyncTables.h"

#include "store/Connection.h"
#include "store/Statement.h"

bool SyncTables::exist(const Connection& connection)
{
    Statement found(
        connection,
        connection.isServer()
            ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                             "current_schema() AND table_name = 'synccard'")
            : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                             "'SyncCard'"));
    return found.step() && found.integer(0) > 0;
}

void SyncTables::create(Connection& connection)
{
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncSettings (Server TEXT NOT NULL, "
                                      "UserName TEXT NOT NULL, Book TEXT NOT "
                                      "NULL, FallbackGroup TEXT NOT NULL, IntervalMinutes INTEGER NOT NULL, "
                                      "TrustedFingerprint TEXT NOT NULL)"));
    connection.execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS SyncBook (Book TEXT NOT NULL, Token TEXT NOT NULL)"));
    connection.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS SyncCard (Href TEXT PRIMARY KEY, PhoneRow INTEGER NOT NULL, Uid TEXT NOT "
        "NULL, ETag TEXT NOT NULL, Fields TEXT NOT NULL, Name TEXT NOT NULL)"));
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS SyncConflict (Kept TEXT NOT NULL, Name "
                                      "TEXT NOT NULL, Card TEXT NOT NULL)"));
}
