#include "store/Connection.h"

#include "store/BulkInsert.h"
#include "store/DatabaseError.h"
#include "store/FileStore.h"
#include "store/ServerStore.h"
#include "store/Statement.h"
#include "store/StatementBackend.h"

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

bool Connection::isServerLocation(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

QString Connection::shownLocation(const QString& location)
{
    return isServerLocation(location) ? ServerStore::shownLocation(location) : location;
}

void Connection::open(const QString& location, Access access)
{
    // Closing first means that when a store's constructor throws, the connection is left closed
    // rather than still on the old store.
    close();
    const bool readOnly = access == Access::ReadOnly;
    if (isServerLocation(location))
        m_store = std::make_unique<ServerStore>(location, readOnly);
    else
        m_store = std::make_unique<FileStore>(location, readOnly);
}

void Connection::close()
{
    m_store.reset();
}

QString Connection::notice() const
{
    return m_store ? m_store->notice() : QString();
}

bool Connection::isServer() const
{
    return m_store && m_store->isServer();
}

bool Connection::hasTable(const QString& name) const
{
    // On a server the name is lowered to match the lower case the catalogue keeps for unquoted
    // names, as quotedIdentifier does in Dataset. The file's sqlite_master is compared with the
    // name as given.
    Statement found(
        *this, isServer()
                   ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                    "current_schema() AND table_name = '%1'")
                         .arg(name.toLower())
                   : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                    "name = '%1'")
                         .arg(name));
    // count(*) yields exactly one row whenever the query runs, so step() is true and the count
    // alone decides.
    return found.step() && found.integer(0) > 0;
}

QByteArray Connection::changeStamp() const
{
    // Within its own transaction the store may hold rows not yet committed: no state
    // that others, or this connection after the commit, could be told by.
    if (!m_store || inTransaction())
        return {};
    // When the store cannot answer, the caller gets the empty stamp, meaning "cannot be told",
    // instead of a DatabaseError.
    try {
        return m_store->changeStamp();
    } catch (const DatabaseError&) {
        return {};
    }
}

sqlite3* Connection::handle() const
{
    return m_store ? m_store->fileHandle() : nullptr;
}

pg_conn* Connection::server() const
{
    return m_store ? m_store->serverHandle() : nullptr;
}

bool Connection::lost() const
{
    return m_store && m_store->lost();
}

QString Connection::path() const
{
    return m_store ? m_store->path() : QString();
}

void Connection::execute(const QString& sql)
{
    // Like every call below it except createFile, this needs an open store, because m_store is
    // dereferenced without a check.
    m_store->execute(sql);
}

void Connection::beginWriting()
{
    m_store->beginWriting();
}

bool Connection::inTransaction() const
{
    return m_store->inTransaction();
}

qint64 Connection::lastInsertedRow() const
{
    return m_store->lastInsertedRow();
}

qint64 Connection::totalChanges() const
{
    return m_store->totalChanges();
}

std::unique_ptr<StatementBackend> Connection::prepare(const QString& sql) const
{
    return m_store->prepare(sql);
}

void Connection::insertRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    // Rows are handed over in the list's order, and finish runs once after the last one, so an
    // empty list still reaches finish.
    BulkInsert insert(*this, table, columns);
    for (const QVariantList& row : rows)
        insert.add(row);
    insert.finish();
}

void Connection::backUpInto(const QString& file)
{
    m_store->backUpInto(file);
}

void Connection::restoreFrom(const QString& file)
{
    m_store->restoreFrom(file);
}

QStringList Connection::integrityCheck()
{
    return m_store->integrityCheck();
}

void Connection::createFile(const QString& path, const QStringList& statements)
{
    // Static: it needs no open connection and always works on a file.
    FileStore::create(path, statements);
}
