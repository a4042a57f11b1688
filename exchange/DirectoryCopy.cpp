#include "exchange/DirectoryCopy.h"

#include "data/Schema.h"
#include "data/SenderAddress.h"
#include "exchange/DirectoryIdentity.h"
#include "store/BulkInsert.h"
#include "store/BulkRead.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"

namespace {

// Copies the rows of `select` into `columns` of `table`, column for column; returns how many.
int copyRows(const Connection& from, const QString& select, Connection& to, const QString& table,
             const QStringList& columns)
{
    BulkRead read(from, select);
    BulkInsert write(to, table, columns);
    int count = 0;
    while (read.next()) {
        write.add(read);
        ++count;
    }
    write.finish();
    return count;
}

} // namespace

DirectoryCopy::Summary DirectoryCopy::run(const Connection& from, Connection& to)
{
    QStringList columns = Schema::phoneColumns();
    columns.removeAll(QStringLiteral("Row"));
    // Every contact keeps its Row, the number users see and the identity its
    // exported cards carry. A server makes Row from its row identity, which is
    // given here in Row's place and then continues after the largest.
    const QStringList written =
        QStringList{to.isServer() ? QStringLiteral("_rowid_") : QStringLiteral("Row")} + columns;
    Summary summary;
    // The write lock comes first, so that of two copies into one empty store the
    // second finds the first's rows and is refused.
    to.beginWriting();
    try {
        Statement stored(to,
                         QStringLiteral("SELECT (SELECT count(*) FROM Grp) + (SELECT count(*) FROM Phone)"));
        if (stored.step() && stored.integer(0) != 0)
            throw DatabaseError(QStringLiteral("%1 holds groups or contacts already.")
                                    .arg(Connection::shownLocation(to.path())));
        summary.groups = copyRows(from, QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_"), to,
                                  QStringLiteral("Grp"), Schema::groupColumns());
        // A server keeps Row unindexed beside its row identity, which it reads in order
        // without a sort.
        summary.contacts =
            copyRows(from,
                     QStringLiteral("SELECT Row, %1 FROM Phone ORDER BY %2")
                         .arg(columns.join(QStringLiteral(", ")),
                              from.isServer() ? QStringLiteral("_rowid_") : QStringLiteral("Row")),
                     to, QStringLiteral("Phone"), written);
        if (to.isServer() && summary.contacts > 0)
            to.execute(QStringLiteral("SELECT setval(pg_get_serial_sequence('phone', '_rowid_'), (SELECT "
                                      "max(_rowid_) FROM Phone))"));
        // The contacts keep the UIDs of their cards with the directory's identity.
        DirectoryIdentity::copy(from, to);
        SenderAddress::copy(from, to);
        to.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        if (to.inTransaction())
            to.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    return summary;
}
