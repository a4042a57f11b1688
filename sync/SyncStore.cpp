/*
 * Keeps the directory's side of a sync. It loads the bookkeeping left for an address book, writes
 * contacts into Phone, and records cards, conflicts and the token in the sync tables. Every write
 * calls begin, which opens a transaction and a fresh GroupDirectory when none is open, then
 * written, which counts the write and commits after 200. saveToken commits at once, so the token
 * is committed together with the writes made before it. Changes and deletes first compare a digest
 * of the row as now stored with the version the sync read.
 */
#include "sync/SyncStore.h"

#include "exchange/ContactExchange.h"
#include "exchange/GroupDirectory.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"
#include "sync/SyncTables.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace {

// Writes committed together: few enough that a sync broken off loses little of
// its bookkeeping, many enough that a first sync of thousands is not one commit each.
constexpr int WritesPerTransaction = 200;

// For example {"A", "B"} gives "A = ?, B = ?".
QString assignments(const QStringList& columns)
{
    return columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?");
}

} // namespace

SyncStore::SyncStore(Connection& connection) : m_connection(connection) {}

SyncStore::~SyncStore() = default;

// Only the first SyncBook row is read. If its book differs from `book`, or there is none, every
// card and the old book are forgotten and an empty State is returned, so the next step starts with
// no token and no cards.
SyncStore::State SyncStore::load(const QUrl& book)
{
    m_connection.beginWriting();
    SyncTables::create(m_connection);
    State state;
    Statement kept(m_connection, QStringLiteral("SELECT Book, Token FROM SyncBook LIMIT 1"));
    if (kept.step() && kept.text(0) == book.toString()) {
        state.token = kept.text(1);
        Statement cards(m_connection,
                        QStringLiteral("SELECT Href, PhoneRow, Uid, ETag, Fields, Name FROM SyncCard"));
        while (cards.step())
            state.cards.insert(cards.text(0), {cards.text(0), cards.integer(1), cards.text(2), cards.text(3),
                                               cards.text(4), cards.text(5)});
    } else {
        m_connection.execute(QStringLiteral("DELETE FROM SyncCard"));
        m_connection.execute(QStringLiteral("DELETE FROM SyncBook"));
        Statement insert(m_connection, QStringLiteral("INSERT INTO SyncBook (Book, Token) VALUES (?, '')"));
        insert.bind(1, book.toString());
        insert.step();
    }
    // Committed here so that the choice of book is stored before any contact is written.
    m_connection.execute(QStringLiteral("COMMIT"));
    return state;
}

// A 0x1f separator follows each column, so "ab" + "c" and "a" + "bc" hash differently. The group
// name comes last, and the result is 40 hex characters of SHA-1.
QString SyncStore::digest(const ContactRecord& record)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QString& column : ContactRecord::textColumns()) {
        hash.addData(record.text(column).toUtf8());
        hash.addData(QByteArrayView("\x1f", 1));
    }
    hash.addData(record.groupName.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

// Returns while a transaction is open, so many writes share one batch until written or commit
// closes it.
void SyncStore::begin()
{
    if (m_connection.inTransaction())
        return;
    m_connection.beginWriting();
    // Codes are read again in each transaction: another desk may have made a group meanwhile.
    m_groups = std::make_unique<GroupDirectory>(m_connection);
    m_pending = 0;
}

void SyncStore::written()
{
    // For example, the 200th write commits, and the 201st opens a new transaction in begin.
    if (++m_pending >= WritesPerTransaction)
        commit();
}

void SyncStore::commit()
{
    if (m_connection.inTransaction())
        m_connection.execute(QStringLiteral("COMMIT"));
    // Dropped so the next begin reads the group codes again.
    m_groups.reset();
    m_pending = 0;
}

void SyncStore::rollBack()
{
    if (m_connection.inTransaction())
        m_connection.execute(QStringLiteral("ROLLBACK"));
    m_groups.reset();
    m_pending = 0;
}

ContactRecord SyncStore::stored(qint64 row) const
{
    // value(0) gives a default ContactRecord when no row was loaded.
    return ContactExchange::load(m_connection, row).value(0);
}

bool SyncStore::unchanged(const ContactRecord& current)
{
    const QList<ContactRecord> now = ContactExchange::load(m_connection, current.row);
    // A row that is gone loads nothing and counts as changed, so the caller leaves it alone.
    return !now.isEmpty() && digest(now.constFirst()) == digest(current);
}

ContactRecord SyncStore::addContact(const ContactRecord& fields, const QString& fallbackGroup)
{
    begin();
    const QVariant named = m_groups->codeFor(fields);
    // When the fields name no known group, the contact goes to the fallback group's code.
    const QVariant code = named.isNull() ? QVariant(m_groups->codeOfNamed(fallbackGroup)) : named;
    const QStringList texts = ContactRecord::textColumns();
    // With text columns A and B this reads "INSERT INTO Phone (Code, A, B) VALUES (?, ?, ?)".
    Statement insert(m_connection, QStringLiteral("INSERT INTO Phone (Code, %1) VALUES (?%2)")
                                       .arg(texts.join(QStringLiteral(", ")),
                                            QStringLiteral(", ?").repeated(texts.size())));
    insert.bind(1, code);
    for (qsizetype i = 0; i < texts.size(); ++i)
        insert.bind(int(i) + 2, fields.text(texts[i]));
    insert.step();
    // The row is read back so the result carries its Row and the values as stored.
    const ContactRecord result = stored(m_connection.lastInsertedRow());
    written();
    return result;
}

std::optional<ContactRecord> SyncStore::changeContact(const ContactRecord& current,
                                                      const ContactRecord& fields)
{
    begin();
    if (!unchanged(current))
        return std::nullopt;
    const QVariant named = m_groups->codeFor(fields);
    const QStringList texts = ContactRecord::textColumns();
    // With no group named, "Code = Code" keeps the current group and no parameter is bound for it.
    // The Row placeholder then comes one index earlier.
    Statement update(m_connection, QStringLiteral("UPDATE Phone SET Code = %1, %2 WHERE Row = ?")
                                       .arg(named.isNull() ? QStringLiteral("Code") : QStringLiteral("?"),
                                            assignments(texts)));
    int index = 1;
    if (!named.isNull())
        update.bind(index++, named);
    for (const QString& column : texts)
        update.bind(index++, fields.text(column));
    update.bind(index, *current.row);
    update.step();
    const ContactRecord result = stored(*current.row);
    written();
    return result;
}

bool SyncStore::deleteContact(const ContactRecord& current)
{
    begin();
    if (!unchanged(current))
        return false;
    Statement remove(m_connection, QStringLiteral("DELETE FROM Phone WHERE Row = ?"));
    remove.bind(1, *current.row);
    remove.step();
    written();
    return true;
}

void SyncStore::remember(const SyncedCard& card)
{
    begin();
    // Deleting by href or by row keeps each href and each row in at most one SyncCard entry, even
    // when a contact's card now has a new href.
    Statement forgotten(m_connection, QStringLiteral("DELETE FROM SyncCard WHERE Href = ? OR PhoneRow = ?"));
    forgotten.bind(1, card.href);
    forgotten.bind(2, card.row);
    forgotten.step();
    Statement insert(m_connection,
                     QStringLiteral("INSERT INTO SyncCard (Href, PhoneRow, Uid, ETag, Fields, Name) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"));
    insert.bind(1, card.href);
    insert.bind(2, card.row);
    insert.bind(3, card.uid);
    insert.bind(4, card.etag);
    insert.bind(5, card.fields);
    insert.bind(6, card.name);
    insert.step();
    written();
}

void SyncStore::forget(const QString& href)
{
    begin();
    Statement forgotten(m_connection, QStringLiteral("DELETE FROM SyncCard WHERE Href = ?"));
    forgotten.bind(1, href);
    forgotten.step();
    written();
}

void SyncStore::keepConflict(const QString& name, const QByteArray& card)
{
    begin();
    Statement insert(m_connection,
                     QStringLiteral("INSERT INTO SyncConflict (Kept, Name, Card) VALUES (?, ?, ?)"));
    // Stamped in UTC in ISO form.
    insert.bind(1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    insert.bind(2, name);
    insert.bind(3, QString::fromUtf8(card));
    insert.step();
    written();
}

void SyncStore::saveToken(const QUrl& book, const QString& token)
{
    begin();
    Statement update(m_connection, QStringLiteral("UPDATE SyncBook SET Token = ? WHERE Book = ?"));
    update.bind(1, token);
    update.bind(2, book.toString());
    update.step();
    // Commits at once rather than waiting for a full batch of writes.
    commit();
}
