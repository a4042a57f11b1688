/*
 * Keeps a copy of each deleted contact or group in the table DeletedRow, which the first deletion
 * creates, and brings back a desk's latest deletion. deleteCurrent copies the current row by its
 * _rowid_ under a new deletion number and the desk's name, deletes it through the dataset and
 * prunes that desk's older copies, all in one writing transaction held by WriteGuard. restoreLast
 * finds the desk's highest deletion number, asks takenPlace whether any of its Rows or group codes
 * is occupied, counts the rows of each kind and has insertBack put them back. A DatabaseError
 * anywhere leaves the guard to roll the whole step back.
 */
#include "data/DeletedRows.h"

#include "data/ContactColumns.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Dataset.h"
#include "store/Statement.h"

#include <QSysInfo>

namespace {

const QString ContactKind = QStringLiteral("Phone");
const QString GroupKind = QStringLiteral("Grp");

// The text is both stored in Kind and used as the table that deleteCurrent reads from, so it must
// match the table names Phone and Grp; any kind but Contact gives Grp.
QString kindName(DeletedRows::Kind kind)
{
    return kind == DeletedRows::Kind::Contact ? ContactKind : GroupKind;
}

// A column of DeletedRow: Phone's own, typed as each store types it.
QString declaration(const ContactColumn& column, bool server)
{
    // Row gets no key here, so copies are plain values; Text and Telephone columns fall through to
    // text, with no collation declared.
    switch (column.kind) {
    case ContactColumn::Kind::GroupCode:
        return column.name + (server ? QStringLiteral(" integer") : QStringLiteral(" INTEGER"));
    case ContactColumn::Kind::RowIdentity:
        return column.name + (server ? QStringLiteral(" bigint") : QStringLiteral(" INTEGER"));
    case ContactColumn::Kind::Text:
    case ContactColumn::Kind::Telephone:
        break;
    }
    return column.name + (server ? QStringLiteral(" text") : QStringLiteral(" TEXT"));
}

// Undoes the caller's transaction when an exception leaves it open.
class WriteGuard
{
public:
    // Writing starts at construction; the destructor rolls back whenever the transaction is still
    // open, which covers the early returns of restoreLast as well as exceptions.
    explicit WriteGuard(Connection& connection) : m_connection(connection) { m_connection.beginWriting(); }
    ~WriteGuard()
    {
        if (!m_connection.inTransaction())
            return;
        // A destructor must not throw: a DatabaseError escaping it during unwinding would end the
        // program.
        try {
            m_connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // A lost connection has ended the transaction already.
        }
    }
    WriteGuard(const WriteGuard&) = delete;
    WriteGuard& operator=(const WriteGuard&) = delete;

    void commit() { m_connection.execute(QStringLiteral("COMMIT")); }

private:
    Connection& m_connection;
};

} // namespace

DeletedRows::DeletedRows(Connection& connection) : m_connection(connection) {}

QString DeletedRows::desk()
{
    // With USER unset the desk is "@" and the host name; two sessions of one user on one machine
    // share their deletions.
    return qEnvironmentVariable("USER") + QLatin1Char('@') + QSysInfo::machineHostName();
}

bool DeletedRows::tableExists() const
{
    return m_connection.hasTable(QStringLiteral("DeletedRow"));
}

void DeletedRows::createTable()
{
    const bool server = m_connection.isServer();
    // Deletion, Desk and Kind come first, then Phone's columns in stored order; a group's copy
    // fills only Code and Name and leaves the rest NULL.
    QStringList columns{server ? QStringLiteral("Deletion bigint NOT NULL")
                               : QStringLiteral("Deletion INTEGER NOT NULL"),
                        server ? QStringLiteral("Desk text NOT NULL") : QStringLiteral("Desk TEXT NOT NULL"),
                        server ? QStringLiteral("Kind text NOT NULL") : QStringLiteral("Kind TEXT NOT NULL")};
    for (const ContactColumn& column : ContactColumns::all())
        columns << declaration(column, server);
    // The statement has no IF NOT EXISTS, so callers check tableExists first, inside the same
    // transaction.
    m_connection.execute(
        QStringLiteral("CREATE TABLE DeletedRow (%1)").arg(columns.join(QStringLiteral(", "))));
}

QString DeletedRows::columnList() const
{
    return ContactColumns::names().join(QStringLiteral(", "));
}

void DeletedRows::deleteCurrent(Dataset& rows, Kind kind)
{
    // No copy and no transaction here: for an empty dataset, or a row being inserted, nothing
    // stored is removed.
    if (rows.isEmpty() || rows.state() == Dataset::State::Insert) {
        // Nothing stored is deleted; the dataset says so or gives up its new row.
        rows.Delete();
        return;
    }
    // The row's store identity is read before writing starts; the copy selects the source row by
    // it as _rowid_.
    const qint64 rowId = rows.snapshot().rowId(rows.RecNo());
    WriteGuard write(m_connection);
    if (!tableExists())
        createTable();
    // Numbers run across all desks: with no rows max is NULL and the deletion is 0 + 1 = 1; with a
    // highest of 7 it is 8.
    Statement next(m_connection, QStringLiteral("SELECT coalesce(max(Deletion), 0) + 1 FROM DeletedRow"));
    next.step();
    const qint64 deletion = next.integer(0);

    const QString columns = kind == Kind::Contact ? columnList() : QStringLiteral("Code, Name");
    // %2 is both the Kind value and the source table. The casts give the placeholders definite
    // types in the SELECT on either store.
    Statement keep(m_connection,
                   QStringLiteral("INSERT INTO DeletedRow (Deletion, Desk, Kind, %1) SELECT CAST(? "
                                  "AS bigint), CAST(? AS text), '%2', %1 FROM %2 WHERE _rowid_ = ?")
                       .arg(columns, kindName(kind)));
    keep.bind(1, deletion);
    keep.bind(2, desk());
    keep.bind(3, rowId);
    keep.step();

    // The copy comes before the delete; if Delete throws, the guard rolls back the copy too, so
    // nothing is kept.
    rows.Delete();

    // A desk takes back its latest deletions only; older copies go.
    Statement prune(
        m_connection,
        QStringLiteral("DELETE FROM DeletedRow WHERE Desk = ? AND Deletion NOT IN (SELECT DISTINCT "
                       "Deletion FROM DeletedRow WHERE Desk = ? ORDER BY Deletion DESC LIMIT %1)")
            .arg(KeptDeletions));
    // Both placeholders take the same desk. Example: with KeptDeletions 100 and deletions 1 to 105
    // of this desk, the subquery keeps 6 to 105 and the rows of 1 to 5 go; other desks' copies
    // stay.
    prune.bind(1, desk());
    prune.bind(2, desk());
    prune.step();
    // Copy, delete and pruning become visible together or not at all.
    write.commit();
}

DeletedRows::Restore DeletedRows::restoreLast()
{
    // The existence check and the reads run inside the writing transaction; an empty Restore means
    // NothingKept.
    WriteGuard write(m_connection);
    if (!tableExists())
        return {};
    Statement last(m_connection, QStringLiteral("SELECT max(Deletion) FROM DeletedRow WHERE Desk = ?"));
    last.bind(1, desk());
    // max over no rows still yields one row, holding NULL, hence the null check.
    if (!last.step() || last.value(0).isNull())
        return {};
    const qint64 deletion = last.integer(0);

    // Any occupied Row or code returns before anything is inserted, so a deletion comes back whole
    // or not at all.
    if (Restore taken = takenPlace(deletion); taken.outcome != Restore::Outcome::Restored)
        return taken;

    Restore restored;
    restored.outcome = Restore::Outcome::Restored;
    Statement counts(
        m_connection,
        QStringLiteral("SELECT Kind, count(*) FROM DeletedRow WHERE Deletion = ? GROUP BY Kind"));
    counts.bind(1, deletion);
    // Every kind other than Phone is counted as groups; example: one contact and two groups give
    // contacts 1, groups 2.
    while (counts.step())
        (counts.text(0) == ContactKind ? restored.contacts : restored.groups) = int(counts.integer(1));
    // The counts are read before insertBack removes the copies they come from.
    insertBack(deletion);
    write.commit();
    return restored;
}

DeletedRows::Restore DeletedRows::takenPlace(qint64 deletion) const
{
    // Contacts are checked first, lowest Row first: a Row is taken when Phone has a row whose
    // _rowid_ equals it; a group code is taken when any Grp row has it. Restored here only means
    // nothing is taken; the counts stay 0.
    Restore result;
    Statement row(m_connection,
                  QStringLiteral("SELECT d.Row, d.Name FROM DeletedRow d WHERE d.Deletion = ? AND "
                                 "d.Kind = '%1' AND EXISTS (SELECT 1 FROM Phone p WHERE "
                                 "p._rowid_ = d.Row) ORDER BY d.Row")
                      .arg(ContactKind));
    row.bind(1, deletion);
    if (row.step()) {
        result.outcome = Restore::Outcome::RowTaken;
        result.taken = row.integer(0);
        result.name = row.text(1);
        return result;
    }
    Statement code(
        m_connection,
        QStringLiteral("SELECT d.Code, d.Name FROM DeletedRow d WHERE d.Deletion = ? AND d.Kind = '%1' "
                       "AND EXISTS (SELECT 1 FROM Grp g WHERE g.Code = d.Code) ORDER BY d.Code")
            .arg(GroupKind));
    code.bind(1, deletion);
    if (code.step()) {
        result.outcome = Restore::Outcome::CodeTaken;
        result.taken = code.integer(0);
        result.name = code.text(1);
        return result;
    }
    result.outcome = Restore::Outcome::Restored;
    return result;
}

void DeletedRows::insertBack(qint64 deletion)
{
    // The groups first, so that their contacts come back into them.
    Statement groups(m_connection, QStringLiteral("INSERT INTO Grp (Code, Name) SELECT Code, Name FROM "
                                                  "DeletedRow WHERE Deletion = ? AND Kind = '%1'")
                                       .arg(GroupKind));
    groups.bind(1, deletion);
    groups.step();

    // Row is the store's row identity: on a server it is made from _rowid_, which
    // the server gives unless told otherwise.
    QStringList texts = ContactColumns::names();
    // On a server Row is generated from _rowid_ and cannot be written, so the kept Row goes into
    // _rowid_, which OVERRIDING SYSTEM VALUE allows for an identity column; in the file Row is the
    // rowid itself and is written directly.
    texts.removeAll(ContactColumns::name(ContactColumns::Row));
    const QString rest = texts.join(QStringLiteral(", "));
    const QString sql =
        m_connection.isServer()
            ? QStringLiteral("INSERT INTO Phone (_rowid_, %1) OVERRIDING SYSTEM VALUE SELECT Row, %1 FROM "
                             "DeletedRow WHERE Deletion = ? AND Kind = '%2' ORDER BY Row")
                  .arg(rest, ContactKind)
            : QStringLiteral("INSERT INTO Phone (%1) SELECT %1 FROM DeletedRow WHERE Deletion = ? AND "
                             "Kind = '%2' ORDER BY Row")
                  .arg(columnList(), ContactKind);
    Statement contacts(m_connection, sql);
    contacts.bind(1, deletion);
    contacts.step();

    // All copies of the deletion go, so the next restoreLast reaches this desk's previous
    // deletion.
    Statement forget(m_connection, QStringLiteral("DELETE FROM DeletedRow WHERE Deletion = ?"));
    forget.bind(1, deletion);
    forget.step();
}
