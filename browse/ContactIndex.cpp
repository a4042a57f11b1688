/*
 * Answers the contact list's fixed search statements from an in-memory copy of the whole contact
 * table, instead of letting SQLite run them. The dataset holds the all-by-name statement.
 * `refresh` reopens it only when SQLite's data_version or this connection's total change count has
 * moved since the last read, and then rebuilds a permutation of its rows in Row order. `answer`
 * recognizes the statement through `SearchStatements` and picks rows from that one snapshot: all
 * of them in name order, all of them in Row order, or those whose name, or for a typed number the
 * digits of a phone column, contain the typed text.
 */
#include "ContactIndex.h"

#include "Connection.h"
#include "Field.h"
#include "PersianText.h"
#include "SearchStatements.h"

#include <algorithm>
#include <numeric>
#include <sqlite3.h>

namespace {

// The columns searched when the typed text holds a number; they are looked up by name in the
// dataset on each answer.
const QStringList NumberColumns{QStringLiteral("Home"), QStringLiteral("Company"), QStringLiteral("Fax"),
                                QStringLiteral("Mobil")};

// A cell as SQLite hands it to a function: text as stored, a number as its
// digits (kept in spare while it is read).
std::string_view cellText(const Snapshot& rows, int row, int column, QByteArray& spare)
{
    // An empty view sends the cell down the second path, which converts its text form into
    // `spare`.
    const std::string_view text = rows.utf8(row, column);
    if (!text.empty())
        return text;
    // The returned view points into `spare`, so it is valid only until the next call with the same
    // buffer.
    spare = rows.text(row, column).toUtf8();
    return std::string_view(spare.constData(), size_t(spare.size()));
}

} // namespace

// The dataset is given the all-by-name statement, so its snapshot already is in name order and the
// all-by-name answer returns it unchanged.
ContactIndex::ContactIndex(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_contacts(QStringLiteral("ContactIndex"), connection)
{
    for (const QString& line : SearchStatements::allByName())
        m_contacts.SQL.Add(line);
}

qint64 ContactIndex::fileVersion() const
{
    // Changes other connections committed to the file since this one opened it.
    sqlite3_stmt* statement = nullptr;
    qint64 version = -1;
    // data_version moves only for commits made by other connections to the file, which is why
    // `refresh` also compares this connection's own total change count.
    if (sqlite3_prepare_v2(m_connection.handle(), "PRAGMA data_version", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

void ContactIndex::refresh()
{
    const qint64 version = fileVersion();
    const qint64 changes = sqlite3_total_changes64(m_connection.handle());
    // A reread is forced by either counter moving or by a closed dataset, as on the first call. If
    // the version cannot be read it is -1 every time, and then only this connection's own changes
    // are noticed.
    if (m_contacts.Active() && version == m_readVersion && changes == m_readChanges)
        return;
    // Close then Open runs the statement again and replaces the snapshot.
    m_contacts.Close();
    m_contacts.Open();
    m_readVersion = version;
    m_readChanges = changes;
    const Snapshot& rows = m_contacts.snapshot();
    // `m_byRow[k]` is the snapshot row with the k-th smallest rowId: rowIds 7, 3 and 5 in name
    // order give {1, 2, 0}.
    m_byRow.resize(size_t(rows.rowCount()));
    std::iota(m_byRow.begin(), m_byRow.end(), 0);
    std::sort(m_byRow.begin(), m_byRow.end(),
              [&rows](int a, int b) { return rows.rowId(a) < rows.rowId(b); });
}

std::optional<Snapshot> ContactIndex::answer(const QStringList& statement)
{
    const std::optional<SearchStatements::Recognized> recognized = SearchStatements::recognize(statement);
    // nullopt tells the caller that this statement is not answered from memory.
    if (!recognized || !m_connection.isOpen())
        return std::nullopt;
    // Checked before each answer, so an answer never comes from a snapshot older than the file.
    refresh();
    const Snapshot& rows = m_contacts.snapshot();
    using Kind = SearchStatements::Recognized::Kind;
    if (recognized->kind == Kind::AllByRow)
        return Snapshot::subset(rows, m_byRow);
    std::vector<int> listed;
    // The snapshot is already in name order, so every row is listed as it stands.
    if (recognized->kind == Kind::AllByName) {
        listed.resize(size_t(rows.rowCount()));
        std::iota(listed.begin(), listed.end(), 0);
        return Snapshot::subset(rows, listed);
    }

    // name like '%typed%', and for a typed number: or digits(number) like '%digits%'.
    const QByteArray pattern = (QLatin1Char('%') + recognized->typedName + QLatin1Char('%')).toUtf8();
    const PersianText::Pattern name(std::string_view(pattern.constData(), size_t(pattern.size())));
    const int nameColumn = m_contacts.FieldByName(QStringLiteral("Name")).column();
    std::vector<int> numberColumns;
    // The phone columns are searched only when the recognizer found a number in the typed text;
    // otherwise `numberColumns` stays empty and the inner loop never runs.
    if (!recognized->typedNumber.isEmpty()) {
        for (const QString& column : NumberColumns)
            numberColumns.push_back(m_contacts.FieldByName(column).column());
    }
    const std::string number = recognized->typedNumber.toStdString();
    QByteArray spare;
    for (int row = 0; row < rows.rowCount(); ++row) {
        // A null cell never matches. The number columns are tried only while the row has not
        // matched, and the loop stops at the first column that does.
        bool found = !rows.isNull(row, nameColumn) && name.matches(cellText(rows, row, nameColumn, spare));
        for (size_t i = 0; !found && i < numberColumns.size(); ++i) {
            // The cell is reduced by `digitsOf` before the typed number is searched for in it as a
            // substring.
            found = !rows.isNull(row, numberColumns[i]) &&
                    PersianText::digitsOf(cellText(rows, row, numberColumns[i], spare)).find(number) !=
                        std::string::npos;
        }
        if (found)
            listed.push_back(row);
    }
    // Rows are scanned in snapshot order, so the matches keep the name order.
    return Snapshot::subset(rows, listed);
}
