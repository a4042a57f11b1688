#include "tools/DatabaseCheck.h"

#include "data/Schema.h"
#include "exchange/ContactRecord.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerChangeStamp.h"
#include "store/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Opened only for reading, unless a program killed in the middle of a write left its
// rollback journal: opened for writing, SQLite rolls the interrupted write back, as
// the program does at start. A desk in the middle of a write holds the file for a
// moment: the connection waits as a write would.
void openForCheck(Connection& db, const QString& path, bool journalLeft)
{
    if (!QFileInfo(path).isFile())
        throw DatabaseError(
            QStringLiteral("there is no database file %1.").arg(QDir::toNativeSeparators(path)));
    try {
        db.open(path, journalLeft ? Connection::Access::ReadWrite : Connection::Access::ReadOnly);
    } catch (const DatabaseError& error) {
        // The report names the file in its first line already: the store's reason alone.
        const QString opening =
            QStringLiteral("Could not open '%1': ").arg(QFileInfo(path).absoluteFilePath());
        throw DatabaseError(error.text().startsWith(opening) ? error.text().mid(opening.size())
                                                             : error.text());
    }
}

QStringList columnsOf(const Connection& db, const QString& table)
{
    Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    QStringList names;
    while (info.step())
        names << info.text(1);
    return names;
}

bool checkTable(const Connection& db, const QString& table, const QStringList& expected,
                DatabaseCheck::Report& report)
{
    const QStringList found = columnsOf(db, table);
    if (found.isEmpty()) {
        report.healthy = false;
        report.lines << QStringLiteral("Table %1: missing.").arg(table);
        return false;
    }
    Statement count(db, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    count.step();
    if (found == expected) {
        report.lines
            << QStringLiteral("Table %1: columns as expected, %2 rows.").arg(table).arg(count.text(0));
        return true;
    }
    report.healthy = false;
    report.lines << QStringLiteral("Table %1: columns are %2; expected %3.")
                        .arg(table, found.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));
    return false;
}

// A bad row is named by its Row; past this many, the rest are counted.
constexpr int ListedRowsAtMost = 20;

bool validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// What the program relies on beyond the column names: Row the integer key, Code
// whole numbers, every text valid UTF-8; each bad row named by its Row.
void checkValues(const Connection& db, DatabaseCheck::Report& report)
{
    QStringList problems;
    auto declared = [&db](const QString& table, const QString& column, int* primaryKey) {
        Statement info(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.step()) {
            if (info.text(1).compare(column, Qt::CaseInsensitive) == 0) {
                if (primaryKey)
                    *primaryKey = info.value(5).toInt();
                return info.text(2).toUpper();
            }
        }
        return QString();
    };
    int rowKey = 0;
    if (declared(QStringLiteral("Phone"), QStringLiteral("Row"), &rowKey) != u"INTEGER" || rowKey != 1)
        problems << QStringLiteral("Phone.Row is not the table's INTEGER PRIMARY KEY.");
    for (const QString& table : {QStringLiteral("Phone"), QStringLiteral("Grp")}) {
        if (!declared(table, QStringLiteral("Code"), nullptr).contains(u"INT"))
            problems << QStringLiteral("%1.Code is not declared as an integer.").arg(table);
    }

    QStringList rows;
    int badRows = 0;
    auto badRow = [&](const QString& what) {
        if (++badRows <= ListedRowsAtMost)
            rows << what;
    };
    Statement codes(
        db, QStringLiteral("SELECT Row FROM Phone WHERE Code IS NOT NULL AND typeof(Code) <> 'integer'"));
    while (codes.step())
        badRow(QStringLiteral("Phone Row %1: Code is not a whole number.").arg(codes.text(0)));
    Statement groupCodes(
        db, QStringLiteral("SELECT rowid FROM Grp WHERE Code IS NOT NULL AND typeof(Code) <> 'integer'"));
    while (groupCodes.step())
        badRow(QStringLiteral("Grp row %1: Code is not a whole number.").arg(groupCodes.text(0)));

    const QStringList texts = ContactRecord::textColumns();
    Statement phoneTexts(db,
                         QStringLiteral("SELECT Row, %1 FROM Phone").arg(texts.join(QStringLiteral(", "))));
    while (phoneTexts.step()) {
        for (int i = 0; i < texts.size(); ++i) {
            if (!validUtf8(phoneTexts.bytes(i + 1)))
                badRow(QStringLiteral("Phone Row %1: %2 is not valid UTF-8 text.")
                           .arg(phoneTexts.text(0), texts[i]));
        }
    }
    Statement groupNames(db, QStringLiteral("SELECT rowid, Name FROM Grp"));
    while (groupNames.step()) {
        if (!validUtf8(groupNames.bytes(1)))
            badRow(QStringLiteral("Grp row %1: Name is not valid UTF-8 text.").arg(groupNames.text(0)));
    }
    if (badRows > ListedRowsAtMost)
        rows << QStringLiteral("… and %1 more bad rows.").arg(badRows - ListedRowsAtMost);

    problems += rows;
    if (problems.isEmpty()) {
        report.lines << QStringLiteral("Values: Row, Code and texts as expected.");
        return;
    }
    report.healthy = false;
    for (const QString& problem : problems)
        report.lines << QStringLiteral("Values: %1").arg(problem);
}

// What the rows hold beyond their values, on a file or a server: a group code
// held by two or more groups (the windows show only one of them), and a
// directory with no contact and no group at all.
void checkContents(const Connection& store, DatabaseCheck::Report& report)
{
    Statement shared(store, QStringLiteral("SELECT Code, Name FROM Grp WHERE Code IN (SELECT Code FROM Grp "
                                           "GROUP BY Code HAVING count(*) > 1) ORDER BY Code, _rowid_"));
    QList<std::pair<QString, QStringList>> codes;
    while (shared.step()) {
        if (codes.isEmpty() || codes.last().first != shared.text(0))
            codes.append({shared.text(0), {}});
        codes.last().second << QStringLiteral("«%1»").arg(shared.text(1));
    }
    for (const auto& [code, names] : std::as_const(codes)) {
        report.healthy = false;
        report.lines << QStringLiteral("Groups: code %1 is held by %2 groups: %3.")
                            .arg(code)
                            .arg(names.size())
                            .arg(names.join(QStringLiteral(", ")));
    }
    Statement stored(store,
                     QStringLiteral("SELECT (SELECT count(*) FROM Grp) + (SELECT count(*) FROM Phone)"));
    if (stored.step() && stored.integer(0) == 0)
        report.lines << QStringLiteral("Contents: the directory holds no contact and no group.");
}

// A table on a server: its columns in the program's order, whatever their letter
// case, and the row identity last, which the program never shows.
bool checkServerTable(const Connection& server, const QString& table, const QStringList& expected,
                      DatabaseCheck::Report& report)
{
    QStringList found;
    try {
        Statement columns(server, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table));
        for (int column = 0; column < columns.columnCount(); ++column)
            found << columns.columnName(column);
    } catch (const DatabaseError&) {
        report.healthy = false;
        report.lines << QStringLiteral("Table %1: missing.").arg(table);
        return false;
    }
    // Datasets write a row by this identity: without it no window opens.
    if (found.value(found.size() - 1) != u"_rowid_") {
        report.healthy = false;
        report.lines << QStringLiteral("Table %1: its row identity _rowid_ is missing; phonebook-tool create "
                                       "makes the tables with it.")
                            .arg(table);
        return false;
    }
    found.removeLast();
    QStringList lowered;
    for (const QString& column : expected)
        lowered << column.toLower();
    if (found != lowered) {
        report.healthy = false;
        report.lines << QStringLiteral("Table %1: columns are %2; expected %3.")
                            .arg(table, found.join(QStringLiteral(", ")), lowered.join(QStringLiteral(", ")));
        return false;
    }
    Statement count(server, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    count.step();
    report.lines << QStringLiteral("Table %1: columns as expected, %2 rows.").arg(table).arg(count.text(0));
    return true;
}

// What the program relies on from a server: Persian text kept whole, Row the
// table's own numbering, Code whole numbers, and the Persian text rules its
// statements use.
void checkServer(const Connection& server, DatabaseCheck::Report& report)
{
    Statement about(server, QStringLiteral("SELECT current_setting('server_version'), "
                                           "current_setting('server_encoding')"));
    about.step();
    report.lines << QStringLiteral("Server: PostgreSQL %1, text in %2.").arg(about.text(0), about.text(1));
    if (about.text(1) != u"UTF8") {
        report.healthy = false;
        report.lines << QStringLiteral("Server: the database does not keep its text in UTF8.");
    }
    const bool phoneAsExpected =
        checkServerTable(server, QStringLiteral("Phone"), Schema::phoneColumns(), report);
    const bool groupsAsExpected =
        checkServerTable(server, QStringLiteral("Grp"), Schema::groupColumns(), report);
    if (!phoneAsExpected || !groupsAsExpected)
        return;
    checkContents(server, report);
    // Older rules still work, only not as the program's do; the check opens read-only
    // and leaves them as they are.
    if (!server.notice().isEmpty())
        report.lines << QStringLiteral("Text rules: %1").arg(server.notice());
    // A directory made by an earlier version works on without it, only less quickly.
    Statement changes(server, ServerChangeStamp::presenceStatement(QLatin1String(Connection::ServerSchema)));
    if (changes.step() && changes.integer(0) != 2)
        report.lines << QStringLiteral(
            "Changes: the directory's counter of changes (table changestamp and its "
            "triggers) is missing, so desks take a write anywhere on the server for a "
            "change of the directory; a desk whose role may create them adds them.");
    QStringList problems;
    Statement columns(server, QStringLiteral("SELECT Row, Phone.Code, Grp.Code FROM Phone, Grp LIMIT 0"));
    if (!columns.isRowIdentity(0))
        problems << QStringLiteral("Phone.Row is not the table's own numbering of its rows.");
    if (!columns.declaredType(1).contains(u"INT"))
        problems << QStringLiteral("Phone.Code is not declared as an integer.");
    if (!columns.declaredType(2).contains(u"INT"))
        problems << QStringLiteral("Grp.Code is not declared as an integer.");
    try {
        // The Arabic kaf found by the Persian one, a number's digits of any set, and
        // Persian order, where peh comes before teh.
        Statement rules(server, QStringLiteral("SELECT 'كتاب' LIKE '%کتا%', digits('۰۹۱۲-۳'), "
                                               "'پ' < 'ت' COLLATE nocase"));
        rules.step();
        if (rules.integer(0) != 1 || rules.text(1) != u"09123" || rules.integer(2) != 1)
            problems << QStringLiteral("Text rules: LIKE, digits() or the order of Persian letters are not "
                                       "the program's.");
    } catch (const DatabaseError& error) {
        problems << QStringLiteral("Text rules: missing (%1).").arg(error.text());
    }
    if (problems.isEmpty()) {
        report.lines << QStringLiteral("Values: Row, Code and the Persian text rules as expected.");
        return;
    }
    report.healthy = false;
    for (const QString& problem : problems)
        report.lines << QStringLiteral("Values: %1").arg(problem);
}

// The file's integrity, its tables and its values.
void checkFile(const QString& database, DatabaseCheck::Report& report)
{
    const QString journal = database + QStringLiteral("-journal");
    const bool journalLeft = QFileInfo::exists(journal);
    Connection db;
    openForCheck(db, database, journalLeft);
    const QStringList findings = db.integrityCheck();
    report.healthy = findings == QStringList{QStringLiteral("ok")};
    if (journalLeft && !QFileInfo::exists(journal))
        report.lines << QStringLiteral("Journal: a write that a program left unfinished was rolled back.");
    if (report.healthy)
        report.lines << QStringLiteral("Integrity: ok.");
    else
        for (const QString& finding : findings)
            report.lines << QStringLiteral("Integrity: %1").arg(finding);
    const bool phoneAsExpected = checkTable(db, QStringLiteral("Phone"), Schema::phoneColumns(), report);
    const bool groupsAsExpected = checkTable(db, QStringLiteral("Grp"), Schema::groupColumns(), report);
    if (phoneAsExpected && groupsAsExpected) {
        checkValues(db, report);
        checkContents(db, report);
    }
}

} // namespace

DatabaseCheck::Report DatabaseCheck::run(const QString& database)
{
    Report report;
    report.lines
        << QStringLiteral("Database %1").arg(QDir::toNativeSeparators(Connection::shownLocation(database)));
    try {
        if (Connection::isServerLocation(database)) {
            Connection server;
            server.open(database, Connection::Access::ReadOnly);
            report.healthy = true;
            checkServer(server, report);
        } else {
            checkFile(database, report);
        }
    } catch (const DatabaseError& error) {
        report.healthy = false;
        report.lines << QStringLiteral("Cannot be read: %1").arg(error.text());
    }
    report.lines << (report.healthy ? QStringLiteral("Result: healthy.")
                                    : QStringLiteral("Result: PROBLEMS FOUND."));
    return report;
}
