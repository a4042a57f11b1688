/*
 * Keeps one random UUID per store in a one-row table and derives each contact's card UID from it
 * and the Row. read only looks; obtain takes the write lock only after read found nothing and
 * reads again under it, so concurrent first exports agree on one identity; copy writes inside the
 * caller's transaction.
 */
#include "exchange/DirectoryIdentity.h"

#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"

namespace {

void create(Connection& connection)
{
    connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS DirectoryIdentity (Id TEXT NOT NULL)"));
}

// Empties the table first, so it keeps one row whatever was there; the UUID is written without
// braces, a form QUuid::fromString reads back.
void store(Connection& connection, const QUuid& identity)
{
    connection.execute(QStringLiteral("DELETE FROM DirectoryIdentity"));
    Statement insert(connection, QStringLiteral("INSERT INTO DirectoryIdentity (Id) VALUES (?)"));
    insert.bind(1, identity.toString(QUuid::WithoutBraces));
    insert.step();
}

} // namespace

QUuid DirectoryIdentity::read(const Connection& connection)
{
    // A store that was never given an identity has no table; it reads as the null identity, and
    // nothing is created.
    if (!connection.hasTable(QStringLiteral("DirectoryIdentity")))
        return {};
    Statement identity(connection, QStringLiteral("SELECT Id FROM DirectoryIdentity LIMIT 1"));
    // No row, or a text QUuid cannot parse, also gives the null identity.
    return identity.step() ? QUuid::fromString(identity.text(0)) : QUuid();
}

QUuid DirectoryIdentity::obtain(Connection& connection)
{
    if (const QUuid identity = read(connection); !identity.isNull())
        return identity;
    connection.beginWriting();
    try {
        create(connection);
        // Another writer may have made it meanwhile; its identity is the one.
        QUuid identity = read(connection);
        if (identity.isNull()) {
            identity = QUuid::createUuid();
            store(connection, identity);
        }
        connection.execute(QStringLiteral("COMMIT"));
        return identity;
    } catch (const DatabaseError&) {
        if (connection.inTransaction())
            connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void DirectoryIdentity::copy(const Connection& from, Connection& to)
{
    const QUuid identity = read(from);
    if (identity.isNull())
        return;
    create(to);
    store(to, identity);
}

QString DirectoryIdentity::contactUid(const QUuid& identity, qint64 row)
{
    // A version 5 UUID with the identity as namespace and the Row's decimal digits as name: row 42
    // hashes the bytes "42". The same identity and row always give the same UID.
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(identity, QByteArray::number(row)).toString(QUuid::WithoutBraces);
}
