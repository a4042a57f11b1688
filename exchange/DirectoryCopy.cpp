#include "exchange/DirectoryCopy.h"

#include "data/Schema.h"
#include "platform/Connection.h"
#include "platform/DatabaseError.h"
#include "platform/Statement.h"

namespace {

// Copies the rows of `select` into `insert`, column for column; returns how many.
int copyRows(const Connection& from, const QString& select, const Connection& to, const QString& insert)
{
    Statement read(from, select);
    Statement write(to, insert);
    int count = 0;
    while (read.step()) {
        write.reset();
        for (int column = 0; column < read.columnCount(); ++column)
            write.bind(column + 1, read.value(column));
        write.step();
        ++count;
    }
    return count;
}

} // namespace

DirectoryCopy::Summary DirectoryCopy::run(const Connection& from, Connection& to)
{
    Statement stored(to, QStringLiteral("SELECT (SELECT count(*) FROM Grp) + (SELECT count(*) FROM Phone)"));
    if (stored.step() && stored.integer(0) != 0)
        throw DatabaseError(
            QStringLiteral("%1 holds groups or contacts already.").arg(Connection::shownLocation(to.path())));

    QStringList columns = Schema::phoneColumns();
    columns.removeAll(QStringLiteral("Row"));
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    Summary summary;
    to.execute(QStringLiteral("BEGIN"));
    try {
        summary.groups = copyRows(from, QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_"), to,
                                  QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (?, ?)"));
        summary.contacts = copyRows(
            from, QStringLiteral("SELECT %1 FROM Phone ORDER BY Row").arg(columns.join(QStringLiteral(", "))),
            to,
            QStringLiteral("INSERT INTO Phone (%1) VALUES (%2)")
                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        to.execute(QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        if (to.inTransaction())
            to.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
    return summary;
}
