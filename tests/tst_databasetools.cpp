/*
 * Tests the phone directory's companion command and the check and backup code behind it: damaged
 * files, a backup taken during writes, recovery of an interrupted write, waiting on another desk's
 * lock, exit statuses, imports and exports, checks on a server, quoting of huge lines, refusal of
 * NUL characters, and restore. Most tests start the command as its own process through QProcess
 * and search its standard output and standard error read as one text, while others call
 * DatabaseCheck::run or DatabaseBackup::run in the test process. Each test makes a fresh
 * TestDatabase, fills it through its helpers and sometimes damages it with raw SQL before running
 * the command. The tests that need two desks open a second raw sqlite3 connection on a
 * std::thread, signal through atomics, and wait up to five seconds with a QDeadlineTimer for the
 * other side to start.
 */
#include "exchange/DatabaseBackup.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "tests/support/TestDatabase.h"
#include "tools/DatabaseCheck.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// What the companion command did with a new file of `bytes` beside db's database:
// its exit status and everything it printed.
struct ToolRun
{
    // Left at -1 when the input file cannot be written or the command does not finish in time, so
    // such a run never matches an expected status of 0 or 1.
    int status = -1;
    // Standard output followed by standard error, so a test finds a message whichever stream the
    // command used.
    QByteArray printed;
};

// Writes `bytes` to a file named input in db's folder, replacing any earlier one, then runs the
// command as `tool command database file`. A failed open or a short write returns the default
// ToolRun without starting the command.
ToolRun runOnNewFile(const TestDatabase& db, const QString& command, const QByteArray& bytes)
{
    const QString file = db.folder() + QStringLiteral("/input");
    QFile written(file);
    if (!written.open(QIODevice::WriteOnly) || written.write(bytes) != bytes.size())
        return {};
    written.close();
    QProcess tool;
    // PHONEBOOK_TOOL is the command's path, given as a macro when the tests are built.
    tool.start(QStringLiteral(PHONEBOOK_TOOL), {command, db.path(), file});
    // Sixty seconds: a run over several megabytes of input must have time to finish before it is
    // counted as a failure.
    if (!tool.waitForFinished(60000))
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput() + tool.readAllStandardError()};
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the table of rows that
// the test of the same name reads with QFETCH, once per row.
class DatabaseToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void checkFindsProblems_data();
    void checkFindsProblems();
    void backupWhileAnotherConnectionWrites();
    void checkRollsBackAnUnfinishedWrite();
    void checkWaitsForAWriteInProgress();
    void commandExitStatus_data();
    void commandExitStatus();
    void foldersAndLdifThroughTheCommand();
    void checkOnAServer();
    void restoreWhileAnotherDeskReads();
    void restoreRefuses_data();
    void restoreRefuses();
    void hugeLinesAreQuotedByTheirStart_data();
    void hugeLinesAreQuotedByTheirStart();
    void nulInAnImportedTextIsRefusedByItsLine_data();
    void nulInAnImportedTextIsRefusedByItsLine();
};

void DatabaseToolsTest::checkFindsProblems_data()
{
    // Raw SQL run on the good database before the check; an empty string leaves the database
    // undamaged.
    QTest::addColumn<QString>("damage");
    // The expected value of Report::healthy.
    QTest::addColumn<bool>("healthy");
    // Text that must appear somewhere in the report's lines joined by newlines.
    QTest::addColumn<QString>("finding");
    QTest::newRow("good") << QString() << true << QStringLiteral("Result: healthy.");
    QTest::newRow("missing table") << QStringLiteral("DROP TABLE Grp") << false
                                   << QStringLiteral("Table Grp: missing.");
    // The columns are listed in the order the table now has them, with the added one last.
    QTest::newRow("extra column") << QStringLiteral("ALTER TABLE Grp ADD COLUMN Extra") << false
                                  << QStringLiteral("Table Grp: columns are Code, Name, Extra");
    // The index no longer matches its table: a damaged file.
    QTest::newRow("broken index") << QStringLiteral("PRAGMA writable_schema = ON; UPDATE sqlite_schema SET "
                                                    "sql = 'CREATE INDEX GrpCode ON Grp (Name)' WHERE name = "
                                                    "'GrpCode'")
                                  << false << QStringLiteral("Integrity: ");
    // Bytes flipped inside a record: the file is sound, the names are not.
    QTest::newRow("text that is no UTF-8")
        << QStringLiteral("UPDATE Phone SET Fax = CAST(X'D8FF41' AS TEXT) "
                          "WHERE Name = 'second'")
        << false << QStringLiteral("Phone Row 2: Fax is not valid UTF-8 text.");
    // The report numbers the two contacts as rows 1 and 2, in the order checkFindsProblems adds
    // them.
    QTest::newRow("a code that is no number")
        << QStringLiteral("UPDATE Phone SET Code = 'x' WHERE Name = 'first'") << false
        << QStringLiteral("Phone Row 1: Code is not a whole number.");
    // The group table is rebuilt empty with a text code, and that declaration alone is reported.
    QTest::newRow("codes declared as text")
        << QStringLiteral("DROP TABLE Grp; CREATE TABLE Grp (Code TEXT, Name TEXT)") << false
        << QStringLiteral("Grp.Code is not declared as an integer.");
    // Phone is rebuilt with every column it expects, but with Row as plain TEXT rather than the
    // integer key.
    QTest::newRow("Row no key") << QStringLiteral(
                                       "DROP TABLE Phone; CREATE TABLE Phone (Code INTEGER, Name, Home, "
                                       "Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3, "
                                       "Row TEXT)")
                                << false
                                << QStringLiteral("Phone.Row is not the table's INTEGER PRIMARY KEY.");
    // The windows show one group of a code; the other's contacts seem to be in it.
    QTest::newRow("two groups under one code")
        << QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (2, 'c'), (1, 'd')") << false
        << QStringLiteral("Groups: code 1 is held by 2 groups: «b», «d».\n"
                          "Groups: code 2 is held by 2 groups: «a», «c».");
    // An empty directory is still healthy; the report only notes that it is empty.
    QTest::newRow("nothing in it") << QStringLiteral("DELETE FROM Phone; DELETE FROM Grp") << true
                                   << QStringLiteral(
                                          "Contents: the directory holds no contact and no group.");
}

void DatabaseToolsTest::checkFindsProblems()
{
    QFETCH(QString, damage);
    QFETCH(bool, healthy);
    QFETCH(QString, finding);
    // Every row starts from the same database: groups 1 «b» and 2 «a», then the contacts «first»
    // and «second».
    TestDatabase db;
    db.addGroup(1, QStringLiteral("b"));
    db.addGroup(2, QStringLiteral("a"));
    db.addContact(1, QStringLiteral("first"));
    // The second contact gets an extra value, so it has a filled column that a damage row can
    // overwrite.
    db.addContact(2, QStringLiteral("second"), {QStringLiteral("021")});
    if (!damage.isEmpty())
        db.exec(damage);
    // The check opens the file by its path, separately from db's own connection.
    const DatabaseCheck::Report report = DatabaseCheck::run(db.path());
    QCOMPARE(report.healthy, healthy);
    // Joined with newlines so that a finding covering two lines, as in the two-groups row, can
    // match as one text.
    const QString text = report.lines.join(u'\n');
    QVERIFY2(text.contains(finding), qPrintable(text));
}

void DatabaseToolsTest::backupWhileAnotherConnectionWrites()
{
    TestDatabase db;
    // 2000 contacts of 200 characters each give the file enough pages that the copy takes a while
    // and overlaps the writer.
    for (int i = 0; i < 2000; ++i)
        db.addContact(1, QStringLiteral("before %1").arg(i), {QStringLiteral("x").repeated(200)});

    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    // The writer uses a connection of its own, as another desk would, not db's connection.
    std::thread writer([&] {
        sqlite3* other = nullptr;
        sqlite3_open(db.path().toUtf8().constData(), &other);
        // The busy timeout makes an insert wait up to five seconds for the lock instead of
        // failing; a failed insert is not counted.
        sqlite3_busy_timeout(other, 5000);
        while (!stop) {
            if (sqlite3_exec(other, "INSERT INTO Phone (Name, Ad1) VALUES ('during', hex(randomblob(500)))",
                             nullptr, nullptr, nullptr) == SQLITE_OK)
                ++written;
            // A program writes now and then, not without a pause: a writer that never
            // pauses starves every reader of the file.
            sqlite3_sleep(1);
        }
        sqlite3_close(other);
    });
    // The backup starts while the other connection is writing (checked once it is joined).
    for (const QDeadlineTimer deadline(5000); written == 0 && !deadline.hasExpired();)
        std::this_thread::yield();
    const QString copy = db.folder() + QStringLiteral("/copy.mdb");
    // QFAIL returns from the test at once, and a std::thread destroyed while still joinable ends
    // the program, so the writer is stopped and joined on both paths.
    auto finishWriter = [&] {
        stop = true;
        writer.join();
    };
    try {
        DatabaseBackup::run(db.path(), copy);
    } catch (const DatabaseError& error) {
        finishWriter();
        QFAIL(qPrintable(error.text()));
    }
    finishWriter();
    // Checked here rather than before the backup, so the writer is never left running when the
    // test fails.
    QVERIFY(written > 0);

    const DatabaseCheck::Report report = DatabaseCheck::run(copy);
    QVERIFY2(report.healthy, qPrintable(report.lines.join(u'\n')));
    TestDatabase reader; // only for its query helper
    reader.exec(QStringLiteral("ATTACH '%1' AS copy").arg(copy));
    // All 2000 rows from before the writer started are in the copy; how many of the 'during' rows
    // were copied depends on timing and is not checked.
    QCOMPARE(reader.rows(QStringLiteral("SELECT count(*) FROM copy.Phone WHERE Name LIKE 'before %'")),
             QStringList{QStringLiteral("2000")});
    // A second backup onto the existing copy must throw rather than replace it.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, DatabaseBackup::run(db.path(), copy));
    // The copy was made under a name of its own and renamed into place: nothing else is left.
    QCOMPARE(QDir(db.folder()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("copy.mdb"), QStringLiteral("dbphone.mdb")}));
}

// A program killed in the middle of a write leaves the file with its rollback
// journal; check rolls the write back, as the program would, and reads the file.
void DatabaseToolsTest::checkRollsBackAnUnfinishedWrite()
{
    TestDatabase db;
    for (int i = 0; i < 500; ++i)
        db.addContact(1, QStringLiteral("contact %1").arg(i));
    QTemporaryDir killed;
    const QString copy = killed.filePath(QStringLiteral("dbphone.mdb"));
    {
        // A write in the middle: the changed pages are in the file, the old ones in the journal.
        db.exec(QStringLiteral("PRAGMA cache_size = 1"));
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("UPDATE Phone SET Ad3 = hex(randomblob(300))"));
        // The file and its journal are copied while the transaction is still open, as a killed
        // program would leave them.
        QVERIFY(QFile::copy(db.path(), copy));
        QVERIFY(QFile::copy(db.path() + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        // Only the original is rolled back; the copy in the other folder keeps its hot journal.
        db.exec(QStringLiteral("ROLLBACK"));
    }
    const DatabaseCheck::Report report = DatabaseCheck::run(copy);
    const QString text = report.lines.join(u'\n');
    QVERIFY2(report.healthy, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("rolled back")), qPrintable(text));
    // Once the check has rolled the write back, the journal is gone.
    QVERIFY(!QFile::exists(copy + QStringLiteral("-journal")));
}

// A desk committing a write holds the file for a moment; check waits for it, as
// the program's own writes do, instead of failing at once.
void DatabaseToolsTest::checkWaitsForAWriteInProgress()
{
    TestDatabase db;
    db.addContact(1, QStringLiteral("someone"));
    sqlite3* desk = nullptr;
    QCOMPARE(sqlite3_open(db.path().toUtf8().constData(), &desk), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the lock on the file and keeps it until COMMIT, so no other connection
    // can read it meanwhile.
    QCOMPARE(
        sqlite3_exec(desk, "BEGIN EXCLUSIVE; INSERT INTO Grp VALUES (9, 'desk')", nullptr, nullptr, nullptr),
        SQLITE_OK);
    // The desk connection is used only by this thread until the join below.
    std::thread holder([desk] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        sqlite3_exec(desk, "COMMIT", nullptr, nullptr, nullptr);
    });
    QProcess tool;
    tool.start(QStringLiteral(PHONEBOOK_TOOL), {QStringLiteral("check"), db.path()});
    // The command meets the lock at once and has to wait about a second for it to be released;
    // thirty seconds is the limit.
    const bool finished = tool.waitForFinished(30000);
    // Joined before closing, so the commit has finished before desk is closed.
    holder.join();
    sqlite3_close(desk);
    QVERIFY(finished);
    const QString text = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QVERIFY2(tool.exitCode() == 0 && text.contains(QStringLiteral("healthy")), qPrintable(text));
}

void DatabaseToolsTest::commandExitStatus_data()
{
    // DB stands for the database's path and DIR for its folder, which also holds an empty
    // subfolder named new.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0 << QStringLiteral("export-vcard");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("frobnicate")} << 1
                                     << QStringLiteral("unknown");
    QTest::newRow("missing argument")
        << QStringList{QStringLiteral("check")} << 1 << QStringLiteral("exactly");
    // DIR already holds the database, so create must refuse.
    QTest::newRow("create refuses existing") << QStringList{QStringLiteral("create"), QStringLiteral("DIR")}
                                             << 1 << QStringLiteral("already exists");
    QTest::newRow("check good") << QStringList{QStringLiteral("check"), QStringLiteral("DB")} << 0
                                << QStringLiteral("healthy");
    QTest::newRow("export") << QStringList{QStringLiteral("export-csv"), QStringLiteral("DB"),
                                           QStringLiteral("DIR/o.csv")}
                            << 0 << QStringLiteral("1 contacts");
    // The target given is the database itself, an existing file.
    QTest::newRow("export never overwrites")
        << QStringList{QStringLiteral("export-vcard"), QStringLiteral("DB"), QStringLiteral("DB")} << 1
        << QStringLiteral("already exists");
    QTest::newRow("import missing file")
        << QStringList{QStringLiteral("import-csv"), QStringLiteral("DB"), QStringLiteral("DIR/none.csv")}
        << 1 << QStringLiteral("Cannot read");
    // DIR/new is the empty folder made by the test, so there is no Jet file to read.
    QTest::newRow("import-mdb not a Jet file")
        << QStringList{QStringLiteral("import-mdb"), QStringLiteral("DB"), QStringLiteral("DIR/new")} << 1
        << QStringLiteral("Cannot import");
    // A genuine Jet 4 file that is not a phone directory.
    QTest::newRow("import-mdb without the phone tables")
        << QStringList{QStringLiteral("import-mdb"), QStringLiteral(JET4_SAMPLE), QStringLiteral("DIR/new")}
        << 1 << QStringLiteral("has no table");
}

// A folder of cards and Thunderbird's LDIF, in and out through the command.
void DatabaseToolsTest::foldersAndLdifThroughTheCommand()
{
    TestDatabase db;
    TestDatabase other;
    const QString ldif = db.folder() + QStringLiteral("/out.ldif");
    // The steps run in order and each builds on the last: three cards and two LDIF entries make
    // five contacts in db, these are exported, then imported into other; a folder given to
    // import-ldif must fail.
    const QList<std::pair<QStringList, QString>> steps{
        {{QStringLiteral("import-vcard"), db.path(), QStringLiteral(FIXTURES "/cards")},
         QStringLiteral("3 contacts added, 2 groups created.")},
        {{QStringLiteral("import-ldif"), db.path(), QStringLiteral(FIXTURES "/thunderbird.ldif")},
         QStringLiteral("2 contacts added, 0 groups created.")},
        {{QStringLiteral("export-ldif"), db.path(), ldif}, QStringLiteral("5 contacts written")},
        {{QStringLiteral("import-ldif"), other.path(), ldif},
         QStringLiteral("5 contacts added, 2 groups created.")},
        {{QStringLiteral("import-ldif"), other.path(), QStringLiteral(FIXTURES "/cards")},
         QStringLiteral("Cannot read")}};
    // QVERIFY returns from the test on the first failing step, so later steps never run on a
    // broken state.
    for (const auto& [arguments, output] : steps) {
        QProcess tool;
        tool.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
        QVERIFY(tool.waitForFinished(30000));
        const QString text = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
        QVERIFY2(text.contains(output), qPrintable(arguments.join(u' ') + QStringLiteral(": ") + text));
    }
    // Contacts read back from the exported LDIF keep db's names in db's row order.
    QCOMPARE(other.rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Row")),
             db.rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Row")));
}

void DatabaseToolsTest::commandExitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    TestDatabase db;
    db.addContact(1, QStringLiteral("someone"));
    QDir(db.folder()).mkdir(QStringLiteral("new"));
    // DB is replaced before DIR; since DIR holds no DB, its placeholder survives the first
    // replacement.
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("DB"), db.path()).replace(QStringLiteral("DIR"), db.folder());
    // The database's bytes before the command, or empty if the file cannot be read; no row of the
    // table may change them, whatever its exit status.
    const QByteArray before = [&] {
        QFile file(db.path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QProcess tool;
    tool.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
    QVERIFY(tool.waitForFinished(30000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QCOMPARE(tool.exitCode(), status);
    QVERIFY2(text.contains(output), qPrintable(text));
    QFile file(db.path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every command in the table, exports and checks included, leaves the database file byte for
    // byte as it was.
    QCOMPARE(file.readAll(), before);
    // A failed import-mdb into DIR/new must not leave a partly made database behind.
    QVERIFY(!QFile::exists(db.folder() + QStringLiteral("/new/dbphone.mdb"))); // no half-made database
}

// The same findings on a server, through the command: an empty directory, then
// two groups under one code.
void DatabaseToolsTest::checkOnAServer()
{
    // The server tests run only when this environment variable holds a connection URI.
    const QString uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
    if (uri.isEmpty())
        QSKIP("needs a server: PHONEBOOK_TEST_POSTGRES");
    // Unlike runTool, a timeout is not checked here; the exit code and text are read either way.
    const auto run = [](const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
        tool.waitForFinished(60000);
        return std::pair{tool.exitCode(),
                         QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
    };
    Connection server;
    server.open(uri);
    // Dropping the schema lets create start from nothing; it is dropped again at the end.
    server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
    const auto [createStatus, created] = run({QStringLiteral("create"), QStringLiteral("--database"), uri});
    QVERIFY2(createStatus == 0, qPrintable(created));

    const auto [emptyStatus, empty] = run({QStringLiteral("check"), uri});
    QVERIFY2(emptyStatus == 0, qPrintable(empty));
    QVERIFY2(empty.contains(QStringLiteral("Contents: the directory holds no contact and no group.")),
             qPrintable(empty));

    // Code 4 is held twice and code 5 once, so only code 4 may be reported; with groups present,
    // the empty-directory line must disappear.
    server.execute(
        QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (4, 'دوستان'), (4, 'همکاران'), (5, 'x')"));
    const auto [sharedStatus, shared] = run({QStringLiteral("check"), uri});
    QCOMPARE(sharedStatus, 1);
    QVERIFY2(shared.contains(QStringLiteral("Groups: code 4 is held by 2 groups: «دوستان», «همکاران».")),
             qPrintable(shared));
    QVERIFY2(!shared.contains(QStringLiteral("code 5")) && !shared.contains(QStringLiteral("Contents:")),
             qPrintable(shared));
    // A directory made by create has its counter of changes, so no Changes line is expected.
    QVERIFY2(!shared.contains(QStringLiteral("Changes:")), qPrintable(shared));

    // A directory made before the counter of changes: still healthy, and told so.
    server.execute(QStringLiteral("DELETE FROM Grp WHERE Name = 'همکاران'"));
    // CASCADE also drops the triggers that call the function, leaving the directory as an older
    // one would be.
    server.execute(QStringLiteral("DROP FUNCTION count_change() CASCADE"));
    // The duplicate group is gone and the missing counter is only a note, so the exit status is 0.
    const auto [olderStatus, older] = run({QStringLiteral("check"), uri});
    QVERIFY2(olderStatus == 0, qPrintable(older));
    QVERIFY2(older.contains(
                 QStringLiteral("Changes: the directory's counter of changes (table changestamp and its "
                                "triggers) is missing")),
             qPrintable(older));
    server.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
}

void DatabaseToolsTest::hugeLinesAreQuotedByTheirStart_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    // 5000000 bytes, about five megabytes of input per line.
    constexpr int Megabytes = 5000000;
    const QByteArray huge(Megabytes, 'X');
    // The expected quote of a huge field: its first 60 characters, then an ellipsis.
    const QString quoted = QString(60, QLatin1Char('X')) + QChar(0x2026);
    // "Spalte," repeated 714285 times (5000000 / 7) makes a header of that many unknown columns,
    // and the message may name only the first few.
    QTest::newRow("CSV header of many columns, none known")
        << "import-csv" << QByteArray("Spalte,").repeated(Megabytes / 7) + "\r\nA\r\n"
        << 1
        << QStringLiteral(
               "line 1: no column holds a name or a telephone number; the header row names Spalte, "
               "Spalte");
    // One header name of five million bytes is quoted as 60 X's and an ellipsis.
    QTest::newRow("CSV header of one huge column")
        << "import-csv" << huge + ",Y\r\nA,1\r\n"
        << 1 << QStringLiteral("the header row names %1.").arg(quoted);
    QTest::newRow("CSV huge group code")
        << "import-csv"
        << "Code,Name\r\n" + huge + ",A\r\n"
        << 1 << QStringLiteral("line 2: the group code '%1' is not").arg(quoted);
    // An unknown column is dropped and the import still succeeds with status 0; the report of
    // dropped columns quotes its name by its start.
    QTest::newRow("CSV huge column dropped") << "import-csv"
                                             << "Name," + huge + "\r\nA,1\r\n"
                                             << 0 << QStringLiteral("Dropped %1: 1").arg(quoted);
    // A property line of five million bytes before any BEGIN:VCARD.
    QTest::newRow("vCard huge property outside a card")
        << "import-vcard" << huge + ":x\r\nBEGIN:VCARD\r\nFN:A\r\nEND:VCARD\r\n"
        << 1 << QStringLiteral("line 1: %1 outside BEGIN:VCARD").arg(quoted);
}

// A line of megabytes is quoted by its start alone: the command's message stays short.
void DatabaseToolsTest::hugeLinesAreQuotedByTheirStart()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    QFETCH(QString, output);
    TestDatabase db;
    const ToolRun run = runOnNewFile(db, command, bytes);
    QCOMPARE(run.status, status);
    // Under 1000 bytes of output for five megabytes of input; on failure only the first 1000 bytes
    // are shown.
    QVERIFY2(run.printed.size() < 1000, run.printed.left(1000).constData());
    QVERIFY2(QString::fromUtf8(run.printed).contains(output), run.printed.constData());
}

void DatabaseToolsTest::nulInAnImportedTextIsRefusedByItsLine_data()
{
    QTest::addColumn<QByteArray>("card"); // the second card of the file, starting on line 5
    QTest::addColumn<QString>("problem");
    // Quoted-printable =00 decodes to a NUL byte between the UTF-8 bytes of the name.
    QTest::newRow("name") << QByteArray("FN;ENCODING=QUOTED-PRINTABLE:=D8=B9=00=D9=84=DB=8C\r\n")
                          << QStringLiteral("line 5: a NUL character in Name,");
    QTest::newRow("number") << QByteArray("FN:B\r\nTEL;TYPE=CELL;ENCODING=QUOTED-PRINTABLE:0912=00345\r\n")
                            << QStringLiteral("line 5: a NUL character in Mobil,");
    // The second mobile number is put into another column, so the message names the card's
    // property instead of Mobil.
    QTest::newRow("second mobile, put into a free column")
        << QByteArray("FN:B\r\nTEL;TYPE=CELL:0912\r\nTEL;TYPE=CELL;ENCODING=QUOTED-PRINTABLE:0935=00\r\n")
        << QStringLiteral("line 5: a NUL character in TEL;TYPE=CELL,");
    // The explicit length of 5 keeps the NUL byte, which a plain C string would end at.
    QTest::newRow("name in base64") << "FN;ENCODING=BASE64:" +
                                           QByteArray("\xD8\xB9\0\xD9\x84", 5).toBase64() + "\r\n"
                                    << QStringLiteral("line 5: a NUL character in Name,");
    // CATEGORIES gives the group's name, so the problem is reported in the group name.
    QTest::newRow("group") << QByteArray("FN:B\r\nCATEGORIES;ENCODING=QUOTED-PRINTABLE:=00x\r\n")
                           << QStringLiteral("line 5: a NUL character in the group name,");
}

// A NUL inside a text would be kept by a file but cut by a server and by the
// windows: the import refuses the file, naming the card's line, and adds nothing.
void DatabaseToolsTest::nulInAnImportedTextIsRefusedByItsLine()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, problem);
    TestDatabase db;
    const ToolRun run =
        runOnNewFile(db, QStringLiteral("import-vcard"),
                     "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:2.1\r\n" +
                         card + "END:VCARD\r\n");
    const QString text = QString::fromUtf8(run.printed);
    QCOMPARE(run.status, 1);
    QVERIFY2(text.contains(QStringLiteral("was not imported; nothing was added:\n") + problem),
             qPrintable(text));
    // The good first card is not added either: the whole file is refused.
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("0")});
}

namespace {

// Runs the command with these arguments and waits up to sixty seconds; a timeout returns the
// default ToolRun with status -1.
ToolRun runTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
    if (!tool.waitForFinished(60000))
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput() + tool.readAllStandardError()};
}

// The copies restore keeps in the database's folder, matched by the start of their file name.
QStringList keptCopies(const TestDatabase& db)
{
    return QDir(db.folder()).entryList({QStringLiteral("dbphone-before-restore-*")}, QDir::Files);
}

} // namespace

// The command brings the file back to a backup while another desk is in the middle
// of reading it: the restore waits for the read, which sees the directory whole as it
// was; the desk's next read sees the backup. The directory as it was is kept beside it.
void DatabaseToolsTest::restoreWhileAnotherDeskReads()
{
    TestDatabase db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addContact(1, QStringLiteral("علی"));
    const QString backup = db.folder() + QStringLiteral("/backup.mdb");
    // The backup holds one contact; the second is added after it.
    const ToolRun backedUp = runTool({QStringLiteral("backup"), db.path(), backup});
    QVERIFY2(backedUp.status == 0, backedUp.printed.constData());
    db.addContact(1, QStringLiteral("مریم"));

    sqlite3* desk = nullptr;
    QCOMPARE(sqlite3_open(db.path().toUtf8().constData(), &desk), SQLITE_OK);
    // Runs on the desk connection, so it sees the desk's own transaction; -1 if the query does not
    // return a row.
    auto count = [desk] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(desk, "SELECT count(*) FROM Phone", -1, &statement, nullptr);
        const int rows = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return rows;
    };
    std::atomic<bool> reading = false;
    QList<int> seenWhileReading;
    // The first SELECT inside BEGIN takes a read lock that lasts until COMMIT; `reading` is set
    // only after it, so the restore starts while the lock is held.
    std::thread reader([&] {
        sqlite3_exec(desk, "BEGIN", nullptr, nullptr, nullptr);
        seenWhileReading << count();
        reading = true;
        // The lock is held for 700 ms while the restore runs in the test thread.
        sqlite3_sleep(700);
        seenWhileReading << count();
        sqlite3_exec(desk, "COMMIT", nullptr, nullptr, nullptr);
    });
    for (const QDeadlineTimer deadline(5000); !reading && !deadline.hasExpired();)
        std::this_thread::yield();
    const ToolRun restored = runTool({QStringLiteral("restore"), db.path(), backup});
    reader.join();
    QVERIFY2(restored.status == 0, restored.printed.constData());
    QVERIFY2(restored.printed.startsWith("Restored "), restored.printed.constData());
    // Both reads inside the transaction saw the two contacts of the directory as it was.
    QCOMPARE(seenWhileReading, (QList<int>{2, 2}));
    // The desk's next read, on the same connection, sees the backup's single contact.
    QCOMPARE(count(), 1);
    sqlite3_close(desk);
    QCOMPARE(db.rows(QStringLiteral("SELECT Name FROM Phone")), QStringList{QStringLiteral("علی")});

    const QStringList kept = keptCopies(db);
    QCOMPARE(kept.size(), 1);
    // The kept copy's name is dbphone-before-restore- followed by a four-digit number starting
    // with 1, two two-digit numbers and a four-digit one, all separated by dashes, then .mdb.
    QVERIFY2(QRegularExpression(QStringLiteral("^dbphone-before-restore-1\\d{3}-\\d\\d-\\d\\d-\\d{4}\\.mdb$"))
                 .match(kept[0])
                 .hasMatch(),
             qPrintable(kept[0]));
    // The command's message names the copy it kept.
    QVERIFY2(restored.printed.contains(kept[0].toUtf8()), restored.printed.constData());
    // The kept copy passes the check and holds both contacts: the directory as it was before the
    // restore.
    const DatabaseCheck::Report report = DatabaseCheck::run(db.folder() + u'/' + kept[0]);
    QVERIFY2(report.healthy, qPrintable(report.lines.join(u'\n')));
    QVERIFY2(report.lines.join(u'\n').contains(QStringLiteral("Table Phone: columns as expected, 2 rows.")),
             qPrintable(report.lines.join(u'\n')));
}

void DatabaseToolsTest::restoreRefuses_data()
{
    // The file to restore from, a name in the database's folder.
    QTest::addColumn<QString>("backup");
    // The directory to restore; empty means the test database's own file.
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("message");
    QTest::newRow("a text file") << QStringLiteral("notes.txt") << QString()
                                 << QStringLiteral("is not a backup of a telephone directory");
    QTest::newRow("a database of another program")
        << QStringLiteral("other.db") << QString()
        << QStringLiteral("is not a backup of a telephone directory");
    QTest::newRow("the directory itself")
        << QStringLiteral("dbphone.mdb") << QString() << QStringLiteral("is the directory itself");
    // A server URI as the target: only a directory file can be restored from a backup.
    QTest::newRow("a server's directory")
        << QStringLiteral("backup.mdb") << QStringLiteral("postgresql://nobody@localhost:1/phones")
        << QStringLiteral("a backup file restores a directory file only");
}

void DatabaseToolsTest::restoreRefuses()
{
    QFETCH(QString, backup);
    QFETCH(QString, database);
    QFETCH(QString, message);
    TestDatabase db;
    db.addContact(1, QStringLiteral("علی"));
    // The backup holds one contact, and the second is added afterwards, so a restore would bring
    // the count back to 1.
    QVERIFY(
        runTool({QStringLiteral("backup"), db.path(), db.folder() + QStringLiteral("/backup.mdb")}).status ==
        0);
    db.addContact(1, QStringLiteral("مریم"));
    QFile notes(db.folder() + QStringLiteral("/notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a database\n");
    notes.close();
    // The QFile is a temporary, so the empty file is created and closed within this statement,
    // before createFile runs.
    QFile(db.folder() + QStringLiteral("/other.db")).open(QIODevice::WriteOnly);
    // other.db is a real database with a Phone table, yet not a telephone directory.
    Connection::createFile(db.folder() + QStringLiteral("/other.db"),
                           {QStringLiteral("CREATE TABLE Phone (Name TEXT)")});
    const ToolRun run = runTool(
        {QStringLiteral("restore"), database.isEmpty() ? db.path() : database, db.folder() + u'/' + backup});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.printed.contains(message.toUtf8()), run.printed.constData());
    // Still two contacts: a refused restore leaves the directory untouched.
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("2")});
    // A refused restore keeps no copy of the directory either.
    QCOMPARE(keptCopies(db), QStringList());
}

// Runs the tests with a QCoreApplication, without a GUI; the moc file included below is needed
// because the class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(DatabaseToolsTest)
#include "tst_databasetools.moc"
