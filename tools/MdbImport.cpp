/*
 * Copies the groups and contacts from a TableSource into a new database made by CreateDatabase.
 * readTable finds each table and each wanted column without regard to case, checks them all and
 * records their positions. run takes the contacts' Row position to sort them and then drops Row
 * from the columns it writes. Inside CreateDatabase's callback it opens a connection, begins
 * writing, inserts the groups and then the contacts, and commits. rowsOf puts each row's values
 * into the wanted column order.
 */
#include "tools/MdbImport.h"

#include "data/Schema.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"
#include "tools/CreateDatabase.h"
#include "tools/JetDatabase.h"
#include "tools/TableSource.h"

#include <QDir>
#include <algorithm>

namespace {

// One source table with the position of each column this program needs.
struct SourceTable
{
    QList<QVariantList> rows;
    QList<qsizetype> positions; // by the order of the wanted columns
};

SourceTable readTable(const TableSource& jet, const QString& table, const QStringList& wanted)
{
    // This helper returns a predicate that matches a name without regard to case, and it is used
    // for both table and column lookups.
    const auto matches = [](const QString& name) {
        return [&name](const QString& other) { return other.compare(name, Qt::CaseInsensitive) == 0; };
    };
    const QStringList tables = jet.tableNames();
    const auto found = std::find_if(tables.begin(), tables.end(), matches(table));
    if (found == tables.end())
        throw DatabaseError(
            UserText::pick(QStringLiteral("the file has no table %1.").arg(table),
                           QStringLiteral("پرونده جدول %1 را ندارد.").arg(UserText::leftToRightPart(table))));

    const QStringList columns = jet.columnNames(*found);
    SourceTable source;
    QStringList missing;
    for (const QString& column : wanted) {
        const auto at = std::find_if(columns.begin(), columns.end(), matches(column));
        if (at == columns.end())
            missing << column;
        // A position is stored even for a missing column (it equals columns.size()). The throw
        // below stops it from ever being used.
        source.positions << (at - columns.begin());
    }
    if (!missing.isEmpty())
        throw DatabaseError(UserText::pick(
            QStringLiteral("table %1 has no column %2.").arg(table, missing.join(QStringLiteral(", "))),
            QStringLiteral("جدول %1 ستون %2 را ندارد.")
                .arg(UserText::leftToRightPart(table),
                     UserText::leftToRightPart(missing.join(QStringLiteral(", "))))));
    // Rows are read only after every wanted column is known to exist.
    source.rows = jet.rows(*found);
    return source;
}

// The source's rows with the wanted columns in their order.
QList<QVariantList> rowsOf(const SourceTable& source, qsizetype columns)
{
    QList<QVariantList> rows;
    rows.reserve(source.rows.size());
    for (const QVariantList& row : source.rows) {
        QVariantList values;
        values.reserve(columns);
        for (qsizetype i = 0; i < columns; ++i)
            values << row.value(source.positions[i]);
        rows << values;
    }
    return rows;
}

} // namespace

MdbImport::Summary MdbImport::run(const QString& source, const QString& folder)
{
    // The temporary JetDatabase lives until the full expression ends, so the file stays open
    // through the whole copy.
    return run(JetDatabase(source), folder);
}

MdbImport::Summary MdbImport::run(const TableSource& jet, const QString& folder)
{
    QStringList phoneColumns = Schema::phoneColumns();
    const SourceTable groups = readTable(jet, QStringLiteral("Grp"), Schema::groupColumns());
    SourceTable contacts = readTable(jet, QStringLiteral("Phone"), phoneColumns);

    // Row is given anew by the store, in the order of the source's Row.
    const qsizetype rowPosition = contacts.positions.takeLast();
    phoneColumns.removeLast();
    // The sort is stable, so equal Row values keep their source order. A null or non-numeric Row
    // reads as 0 and sorts first.
    std::stable_sort(contacts.rows.begin(), contacts.rows.end(),
                     [rowPosition](const QVariantList& a, const QVariantList& b) {
                         return a.value(rowPosition).toLongLong() < b.value(rowPosition).toLongLong();
                     });

    Summary summary{QString(), int(groups.rows.size()), int(contacts.rows.size())};
    summary.database = CreateDatabase::create(folder, {}, [&](const QString& file) {
        Connection connection;
        connection.open(file);
        connection.beginWriting();
        connection.insertRows(QStringLiteral("Grp"), Schema::groupColumns(),
                              rowsOf(groups, Schema::groupColumns().size()));
        connection.insertRows(QStringLiteral("Phone"), phoneColumns, rowsOf(contacts, phoneColumns.size()));
        // COMMIT is reached only after both inserts succeed.
        connection.execute(QStringLiteral("COMMIT"));
    });
    return summary;
}
