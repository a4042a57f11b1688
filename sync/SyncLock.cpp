#include "sync/SyncLock.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"
#include "sync/SyncError.h"

namespace {

// The lock's key: the directory's schema, so that two directories on one server
// sync side by side.
const QString LockKey = QStringLiteral("hashtext(current_schema() || '.phonebook-sync')");

} // namespace

SyncLock::SyncLock(Connection& connection) : m_connection(connection)
{
    if (connection.isServer()) {
        Statement taken(
            connection,
            QStringLiteral("SELECT CASE WHEN pg_try_advisory_lock(%1) THEN 1 ELSE 0 END").arg(LockKey));
        if (!taken.step() || taken.integer(0) != 1)
            throw SyncError(SyncError::Kind::Busy);
        return;
    }
    m_file = std::make_unique<QLockFile>(connection.path() + QStringLiteral(".sync-lock"));
    // A sync may be long, so its lock never goes stale by age; one left by a sync that
    // was killed is taken over, as its process is gone.
    m_file->setStaleLockTime(0);
    if (!m_file->tryLock())
        throw SyncError(SyncError::Kind::Busy);
}

SyncLock::~SyncLock()
{
    if (!m_connection.isServer())
        return;
    try {
        Statement released(m_connection, QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(LockKey));
        released.step();
    } catch (const DatabaseError&) {
        // A connection that is gone has let go of its lock already.
    }
}
