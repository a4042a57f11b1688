// Measures the dataset layer and the program's start-up against the bare SQLite
// engine on a phone book of 100 000 contacts, or of the count given
// ("storebench 1000000"). It prints figures and ratios and never fails because
// of a time. "storebench --search-memory 200000" prints instead the program's
// resident memory after its search window was opened, used and closed;
// "storebench --one-key 20000" types one key on the server PHONEBOOK_BENCH_SERVER
// names, between two session names that its statement log shows. "storebench
// --events 1000000" prints only the start-up and, each in the whole program driven
// through its windows, the events that read the contacts again: the longest block of
// the window's thread, how long the grid showed no rows, the resident memory.

#include "app/Startup.h"
#include "browse/UnitSearch.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "search/ContactIndex.h"
#include "search/SearchQuery.h"
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/DatabaseError.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "tools/CreateDatabase.h"
#include "tools/StoreCopy.h"
#include "widgets/Application.h"
#include "widgets/BitBtn.h"
#include "widgets/DBGrid.h"
#include "widgets/FileDialog.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>
#include <vector>

namespace {

// 100 000 unless the command line gives another count.
int ContactCount = 100000;
constexpr int GroupCount = 200;
constexpr int Repetitions = 7;
constexpr int StartupRepetitions = 5;
const char* const StartupChildOption = "--startup-child";
const char* const SearchChildOption = "--search-child";
const char* const SearchMemoryOption = "--search-memory";
const char* const SearchMemoryChildOption = "--search-memory-child";
const char* const OneKeyOption = "--one-key";
const char* const OneKeyChildOption = "--one-key-child";
const char* const EventsOption = "--events";
const char* const EventsChildOption = "--events-child";
// Fewer at a million contacts, where the raw engine takes seconds a key.
int KeyReleases = 50;
// Key release to the first screen of the new rows: one letter at 100 000 contacts
// (300 ms at 1 000 000), and, at 100 000 only, three letters, the group search and
// the show-all buttons; no key release longer than 100 ms at 100 000. A limit of 0:
// none at this count, the figure is printed for scale.
double OneLetterLimitMs = 30;
double QuickLimitMs = 16;
// A click that sorts every contact: the window answers within a fifth of a second.
double SortLimitMs = 200;
double KeyReleaseLimitMs = 100;

// The statements the data module runs while the program starts, in its order.
const QByteArray StartupStatements[] = {
    "SELECT _rowid_, * FROM \"Phone\"",
    "SELECT _rowid_, * FROM \"Grp\"",
    "select * from phone where code=NULL",
    "SELECT Grp.Code, Grp.Name, Phone.Name, Phone.Home, Phone.Company, Phone.Fax, Phone.Mobil, Phone.City, "
    "Phone.Factory, Phone.Pish, Phone.Postcod, Phone.Ad1, Phone.Ad2, Phone.Ad3, Phone.Row\r\n"
    "FROM Grp INNER JOIN Phone ON Grp.Code = Phone.Code;\r\n",
};

// The same statements on a server, whose tables have no _rowid_.
const QByteArray ServerStartupStatements[] = {
    "SELECT * FROM Phone",
    "SELECT * FROM Grp",
    StartupStatements[2],
    StartupStatements[3],
};

// Wall-clock time, comparable between the bench and its child process.
qint64 realtimeNs()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct Timing
{
    double median = 0; // milliseconds
    double min = 0;
};

Timing summarize(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {median, samples.front()};
}

// Runs the workloads in turns, one untimed round first so that every timed
// run finds the file in the page cache; taking turns spreads the load of other
// processes over all of them alike.
std::vector<Timing> measureInTurns(const std::vector<std::function<void()>>& work)
{
    for (const auto& run : work)
        run();
    std::vector<std::vector<double>> samples(work.size());
    for (int i = 0; i < Repetitions; ++i) {
        for (size_t w = 0; w < work.size(); ++w) {
            const auto start = std::chrono::steady_clock::now();
            work[w]();
            samples[w].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::vector<Timing> timings;
    for (const std::vector<double>& workSamples : samples)
        timings.push_back(summarize(workSamples));
    return timings;
}

// Where every raw read leaves its checksum, so that no value read is optimised away.
volatile quint64 checksumSink = 0;

struct RawRead
{
    qint64 rows = 0;
    quint64 textBytes = 0;
    quint64 checksum = 0;
};

// Steps a statement to its end and reads every column of every row as a
// client that keeps the values must: the type first, then the value. The
// sums make sure every value is really fetched.
RawRead stepAll(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    RawRead read;
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++read.rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                read.checksum += quint64(sqlite3_column_int64(statement, c));
                break;
            case SQLITE_FLOAT:
                read.checksum += quint64(sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT: {
                const unsigned char* text = sqlite3_column_text(statement, c);
                const int bytes = sqlite3_column_bytes(statement, c);
                read.textBytes += quint64(bytes);
                if (bytes > 0)
                    read.checksum += text[bytes - 1];
                break;
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(statement, c));
                const int bytes = sqlite3_column_bytes(statement, c);
                if (bytes > 0)
                    read.checksum += blob[bytes - 1];
                break;
            }
            default:
                break;
            }
        }
    }
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        throw DatabaseError(error);
    checksumSink = read.checksum;
    return read;
}

// The same on a PostgreSQL server: the statement in one round trip, every value
// of every row fetched.
RawRead fetchAll(pg_conn* server, const QByteArray& sql)
{
    PGresult* result = PQexec(server, sql.constData());
    if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        const QString error = QString::fromUtf8(PQresultErrorMessage(result));
        PQclear(result);
        throw DatabaseError(error);
    }
    RawRead read;
    read.rows = PQntuples(result);
    const int columns = PQnfields(result);
    for (int row = 0; row < read.rows; ++row) {
        for (int c = 0; c < columns; ++c) {
            const int bytes = PQgetlength(result, int(row), c);
            read.textBytes += quint64(bytes);
            if (bytes > 0)
                read.checksum += static_cast<unsigned char>(PQgetvalue(result, int(row), c)[bytes - 1]);
        }
    }
    PQclear(result);
    checksumSink = read.checksum;
    return read;
}

// Bytes the program holds from malloc, including blocks big enough to be
// mapped on their own, and the snapshots' chunks, mapped apart from malloc.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd + Snapshot::mappedBytes();
}

void printSection(const char* title)
{
    std::printf("\n%s\n", title);
}

void printTiming(const char* label, const Timing& timing)
{
    std::printf("  %-56s %10.1f ms %10.1f ms\n", label, timing.median, timing.min);
}

void printInfo(const char* label, double value, const char* unit)
{
    std::printf("  %-56s %10.2f %s\n", label, value, unit);
}

void printTarget(const char* label, double value, const char* unit, double limit)
{
    std::printf("  %-56s %10.2f %-5s target <= %-8.2f %s\n", label, value, unit, limit,
                value <= limit ? "ok" : "over");
}

void printAgainst(const char* label, double value, double limit)
{
    if (limit > 0)
        printTarget(label, value, "ms", limit);
    else
        printInfo(label, value, "ms");
}

void printHeader()
{
    std::printf(
        "storebench: the dataset layer and the start-up against the bare SQLite engine\n"
        "\n"
        "Each time is taken %d times after one untimed run; \"median\" and \"min\" are over those runs.\n"
        "Workloads that are compared run in turns, so that other load on the machine hits both alike.\n"
        "\"raw engine\" means sqlite3_prepare/step/finalize on the same file, reading every column of\n"
        "every row (type, then int64 or text and byte count), with nothing kept.\n"
        "\n"
        "(a) Opening a QueryDataset (reading the whole result into its snapshot, then closing it)\n"
        "    against the raw engine on the same connection, so both use the Persian collation and LIKE.\n"
        "(b) Start-up: wall-clock time from just before the bench starts a child process until the\n"
        "    child's main window runs its event loop (a zero timer queued when the main window is shown "
        "fires),\n"
        "    against the raw engine running the data module's four start-up statements on an open\n"
        "    connection. The child's own time from main() to the loop leaves out exec and loading.\n"
        "    Here the child and the raw statements take %d timed turns.\n"
        "(c) Heap growth (mallinfo2 in-use plus mapped blocks and snapshot chunks) from opening a "
        "TableDataset on Phone,\n"
        "    per row, with the stored text bytes per row beside it for scale.\n"
        "(d) The program's LIKE (Persian folding) against SQLite's built-in LIKE, both raw, on a\n"
        "    Persian connection and a plain connection to the same file, without ORDER BY.\n"
        "(e) The search window, in a child process with the whole program on the offscreen platform:\n"
        "    from sending a key release to the search edit (or clicking a button) until the grid has\n"
        "    painted its first screen of the new rows; the letter itself is typed by a key press just\n"
        "    before, untimed. %d releases each (10 at a million contacts), taking turns with the raw\n"
        "    engine stepping the statement the window ran; median and worst. Beside them, the filter\n"
        "    of the contacts kept in memory alone, and the first key after another program changed\n"
        "    the file.\n"
        "(g) With PHONEBOOK_BENCH_SERVER naming a PostgreSQL server (a postgresql:// URI), the same\n"
        "    contacts copied there and (e) once more with the program on that server, the raw engine\n"
        "    being one libpq round trip fetching every value.\n",
        Repetitions, StartupRepetitions, KeyReleases);
    double load[3];
    if (getloadavg(load, 3) == 3)
        std::printf("\nLoad average before the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

void compareQuery(Connection& connection, const char* title, const QStringList& lines)
{
    printSection(title);
    QueryDataset query(QStringLiteral("BenchQuery"), connection);
    for (const QString& line : lines)
        query.SQL.Add(line);
    const QByteArray sql = query.SQL.Text().toUtf8();

    int datasetRows = 0;
    RawRead raw;
    const std::vector<Timing> timings = measureInTurns({[&] {
                                                            query.Open();
                                                            datasetRows = query.RecordCount();
                                                            query.Close();
                                                        },
                                                        [&] { raw = stepAll(connection.handle(), sql); }});
    const Timing& dataset = timings[0];
    const Timing& engine = timings[1];

    std::printf("  %-56s %13s %13s\n", "", "median", "min");
    printTiming("QueryDataset Open + Close", dataset);
    printTiming("raw engine, same statement", engine);
    std::printf("  %-56s %10d / %lld\n", "rows (dataset / raw engine)", datasetRows, raw.rows);
    printTarget("ratio dataset / raw engine (medians)", dataset.median / engine.median, "x", 1.5);
    printInfo("ratio dataset / raw engine (mins)", dataset.min / engine.min, "x");
}

struct StartupSample
{
    double fromProcessStart = 0; // milliseconds
    double fromMain = 0;
};

// Runs the program's start-up once in a child process; returns false when the
// child did not reach the main window's event loop.
bool runStartupChild(const QString& folder, const QString& server, StartupSample& sample,
                     QString& childErrors)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (server.isEmpty())
        environment.remove(QStringLiteral("PHONEBOOK_DATABASE"));
    else
        environment.insert(QStringLiteral("PHONEBOOK_DATABASE"), server);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(folder);
    const qint64 started = realtimeNs();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StartupChildOption)});
    if (!child.waitForStarted()) {
        childErrors = child.errorString();
        return false;
    }
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        childErrors = QStringLiteral("the child did not finish within two minutes");
        return false;
    }
    childErrors = QString::fromLocal8Bit(child.readAllStandardError());
    const QList<QByteArray> times = child.readAllStandardOutput().trimmed().split(' ');
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || times.size() != 2)
        return false;
    const qint64 mainEntry = times[0].toLongLong();
    const qint64 loop = times[1].toLongLong();
    sample.fromProcessStart = double(loop - started) / 1e6;
    sample.fromMain = double(loop - mainEntry) / 1e6;
    return true;
}

// The raw engine on the program's store: sqlite3 on the file, libpq on a server.
RawRead rawRead(const Connection& connection, const QByteArray& sql)
{
    return connection.server() ? fetchAll(connection.server(), sql) : stepAll(connection.handle(), sql);
}

// The start-up on the store connection holds, the file of folder or the server named; the
// raw engine runs the statements the data module runs while the program starts.
void benchStartup(Connection& connection, const QString& folder, const QString& server = {})
{
    printSection(server.isEmpty()
                     ? "(b) Start-up to the main window's event loop"
                     : "(b) Start-up to the main window's event loop, the program on the server");
    const QByteArray* startupStatements = server.isEmpty() ? StartupStatements : ServerStartupStatements;
    const size_t statementCount = std::size(StartupStatements);
    std::vector<double> fromStart, fromMain, totals;
    std::vector<std::vector<double>> samples(statementCount);
    std::vector<qint64> rows(statementCount);
    // Child and raw statements take turns; round 0 is the untimed one.
    for (int round = 0; round <= StartupRepetitions; ++round) {
        StartupSample sample;
        QString errors;
        if (!runStartupChild(folder, server, sample, errors)) {
            std::printf("  the start-up child failed:\n%s\n", qPrintable(errors));
            return;
        }
        if (round == 0 && !errors.trimmed().isEmpty())
            std::printf("  messages of the first child:\n%s\n", qPrintable(errors.trimmed()));
        double total = 0;
        for (size_t i = 0; i < statementCount; ++i) {
            const auto start = std::chrono::steady_clock::now();
            rows[i] = rawRead(connection, startupStatements[i]).rows;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            total += ms;
            if (round > 0)
                samples[i].push_back(ms);
        }
        if (round > 0) {
            fromStart.push_back(sample.fromProcessStart);
            fromMain.push_back(sample.fromMain);
            totals.push_back(total);
        }
    }
    const Timing process = summarize(fromStart);
    const Timing inProcess = summarize(fromMain);
    const Timing engine = summarize(totals);

    std::printf("  %-56s %13s %13s\n", "", "median", "min");
    printTiming("process start -> event loop", process);
    printTiming("main() -> event loop, inside the child", inProcess);
    printTiming("raw engine, the four start-up statements together", engine);
    for (size_t i = 0; i < samples.size(); ++i) {
        const QByteArray line = QByteArray(startupStatements[i]).replace("\r\n", " ").left(44);
        const QByteArray label = "  " + line + " (" + QByteArray::number(rows[i]) + " rows)";
        printTiming(label.constData(), summarize(samples[i]));
    }
    printTarget("process start -> event loop (median)", process.median, "ms", server.isEmpty() ? 1000 : 1500);
    if (server.isEmpty())
        printTarget("ratio start-up / raw engine (medians)", process.median / engine.median, "x", 2.0);
    else
        printInfo("ratio start-up / raw engine (medians)", process.median / engine.median, "x");
    printInfo("ratio main() -> loop / raw engine (medians), for scale", inProcess.median / engine.median,
              "x");
}

void benchSnapshotMemory(Connection& connection)
{
    printSection("(c) Memory of a snapshot of the whole Phone table");
    TableDataset phone(QStringLiteral("BenchPhone"), connection, QStringLiteral("Phone"));
    // A first open fills SQLite's page cache and the dataset's one-off
    // allocations, which a second snapshot does not add again.
    phone.Open();
    phone.Close();
    const size_t before = heapInUse();
    phone.Open();
    const size_t after = heapInUse();
    const int rows = phone.RecordCount();
    phone.Close();

    const RawRead stored = stepAll(connection.handle(), "SELECT * FROM Phone");
    std::printf("  %-56s %10d\n", "rows in the snapshot", rows);
    printInfo("heap growth with the snapshot open", double(after - before) / (1024 * 1024), "MiB");
    printTarget("heap growth per row", double(after - before) / std::max(rows, 1), "B", 600);
    printInfo("stored text bytes per row (UTF-8, for scale)",
              double(stored.textBytes) / double(std::max<qint64>(stored.rows, 1)), "B");
}

void compareLike(Connection& persian, sqlite3* plain, const char* label, const QByteArray& sql)
{
    RawRead persianRead, plainRead;
    const std::vector<Timing> timings = measureInTurns(
        {[&] { persianRead = stepAll(persian.handle(), sql); }, [&] { plainRead = stepAll(plain, sql); }});
    const Timing& withPersian = timings[0];
    const Timing& builtIn = timings[1];
    std::printf("  %s\n", label);
    printTiming("  Persian LIKE", withPersian);
    printTiming("  built-in LIKE", builtIn);
    std::printf("  %-56s %10lld / %lld\n", "  rows (Persian / built-in)", persianRead.rows, plainRead.rows);
    printTarget("  ratio Persian / built-in (medians)", withPersian.median / builtIn.median, "x", 1.5);
    printInfo("  ratio Persian / built-in (mins)", withPersian.min / builtIn.min, "x");
}

void benchLike(Connection& persian, const QString& path)
{
    printSection("(d) Persian LIKE against SQLite's built-in LIKE (raw engine, no ORDER BY)");
    sqlite3* plain = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("  cannot open a plain connection: %s\n", sqlite3_errmsg(plain));
        sqlite3_close(plain);
        return;
    }
    std::printf("  %-56s %13s %13s\n", "", "median", "min");
    compareLike(persian, plain, "one letter: select * from phone where (name like '%ا%')",
                "select * from phone where (name like '%ا%')");
    compareLike(persian, plain, "three letters: select * from phone where (name like '%کری%')",
                "select * from phone where (name like '%کری%')");
    sqlite3_close(plain);
}

double worst(const std::vector<double>& samples)
{
    return *std::max_element(samples.begin(), samples.end());
}

// Times an action of the search window until the grid has painted its first
// screen of the new rows, taking turns with the raw engine stepping the statement
// the window ran; prints both and the ratio against limitMs.
double benchSearchAction(const char* label, const std::function<void()>& prepare,
                         const std::function<void()>& action, const QueryDataset& result, double limitMs)
{
    std::vector<double> window, engine;
    int gridRows = 0;
    RawRead raw;
    for (int round = 0; round <= KeyReleases; ++round) {
        prepare();
        auto start = std::chrono::steady_clock::now();
        action();
        FormSearch->DBGrid1->viewport()->repaint();
        gridRows = FormSearch->DBGrid1->model()->rowCount();
        const double windowMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // What the event loop would do between two keys, untimed.
        QCoreApplication::processEvents();

        const QByteArray sql = result.SQL.Text().toUtf8();
        start = std::chrono::steady_clock::now();
        raw = DM->ADOConnection.server() ? fetchAll(DM->ADOConnection.server(), sql)
                                         : stepAll(DM->ADOConnection.handle(), sql);
        const double engineMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (round > 0) {
            window.push_back(windowMs);
            engine.push_back(engineMs);
        }
    }
    const Timing windowTiming = summarize(window);
    const Timing engineTiming = summarize(engine);
    std::printf("  %s\n", label);
    std::printf("  %-56s %10.1f ms %10.1f ms\n", "  window -> first screen painted", windowTiming.median,
                worst(window));
    std::printf("  %-56s %10.1f ms %10.1f ms\n", "  raw engine, same statement", engineTiming.median,
                worst(engine));
    std::printf("  %-56s %10d / %lld\n", "  rows (grid / raw engine)", gridRows, raw.rows);
    printAgainst("  window (median)", windowTiming.median, limitMs);
    return windowTiming.median;
}

// Types text's last letter into edit: the key press untimed, the key release timed.
double benchSearchKey(const char* label, LabeledEdit* edit, const QString& text, const QueryDataset& result,
                      double limitMs)
{
    const QString letter = text.right(1);
    edit->setFocus();
    return benchSearchAction(
        label,
        [&] {
            edit->setText(text.chopped(1));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
            QApplication::sendEvent(edit, &press);
        },
        [&] {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
            QApplication::sendEvent(edit, &release);
        },
        result, limitMs);
}

// The contacts kept in memory, filtered for one letter as a key does, without the window.
void benchInMemoryScan(ContactIndex& contacts)
{
    std::vector<double> scans;
    int rows = 0;
    for (int round = 0; round <= KeyReleases; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const std::optional<Dataset::KnownRows> listed =
            contacts.answer(SearchQuery::byName(QStringLiteral("ا")));
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        rows = listed ? listed->rows.rowCount() : -1;
        if (round > 0)
            scans.push_back(ms);
    }
    std::printf("  %-56s %10.1f ms %10.1f ms\n", "in-memory scan of every name for 'ا' (no window)",
                summarize(scans).median, worst(scans));
    std::printf("  %-56s %10d\n", "  rows", rows);
}

// The first key after another program changed the file: the key returns at once,
// and its result shows once the contacts are read again in the background.
void benchKeyAfterChange(LabeledEdit* edit, ContactIndex& contacts)
{
    // Another desk: a connection of its own to the same file or server.
    Connection other;
    other.open(DM->ADOConnection.path());
    std::vector<double> keys, readings;
    for (int round = 0; round < 5; ++round) {
        try {
            other.execute(QStringLiteral("UPDATE Phone SET Ad3 = 'changed %1' WHERE Row = 1").arg(round));
        } catch (const DatabaseError& error) {
            std::printf("  the other program's change failed: %s\n", error.what());
        }
        edit->setFocus();
        edit->setText(QString());
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ا"));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ا"));
        auto start = std::chrono::steady_clock::now();
        QApplication::sendEvent(edit, &release);
        FormSearch->DBGrid1->viewport()->repaint();
        keys.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        start = std::chrono::steady_clock::now();
        contacts.waitForReading();
        QCoreApplication::processEvents();
        FormSearch->DBGrid1->viewport()->repaint();
        readings.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!DM->QuerySearch->Active())
            std::printf("  the result was not shown after the reading\n");
    }
    std::printf("  one letter, the first key after another program's change (5 changes)\n");
    std::printf("  %-56s %10.1f ms %10.1f ms\n", "  key release -> first screen painted",
                summarize(keys).median, worst(keys));
    std::printf("  %-56s %10.1f ms %10.1f ms\n", "  then until the result is shown (read in the background)",
                summarize(readings).median, worst(readings));
    printAgainst("  longest key release", worst(keys), KeyReleaseLimitMs);
}

// The whole program started, the search window shown by the main window's search
// command; the contacts it keeps in memory.
ContactIndex* showSearchWindow()
{
    CreateProgramObjects();
    CloseSplash();
    FormMain->Show();
    FormMain->Label5Click();
    QCoreApplication::processEvents();
    return DM->findChild<ContactIndex*>();
}

// The child of (e): the whole program on the database of the bench, the search
// window shown by the main window's search command.
int searchChild(int& argc, char** argv)
{
    Application application(argc, argv);
    ContactIndex* contacts = showSearchWindow();
    contacts->waitForReading();
    if (DM->TableSabt->RecordCount() >= 1000000) {
        OneLetterLimitMs = 300;
        QuickLimitMs = 0;
        SortLimitMs = 0;
        KeyReleaseLimitMs = 0;
        KeyReleases = 10;
    }
    std::printf("  %-56s %13s %13s\n", "", "median", "worst");
    benchInMemoryScan(*contacts);
    benchSearchKey("one letter typed into the name edit: 'ا'", FormSearch->ESearch, QStringLiteral("ا"),
                   *DM->QuerySearch, OneLetterLimitMs);
    benchSearchKey("three letters typed into the name edit: 'کری'", FormSearch->ESearch,
                   QStringLiteral("کری"), *DM->QuerySearch, QuickLimitMs);
    benchSearchKey("a telephone number typed into the name edit: '0912 3'", FormSearch->ESearch,
                   QStringLiteral("0912 3"), *DM->QuerySearch, QuickLimitMs);
    benchSearchAction(
        "the button listing every contact by name", [] {}, [] { FormSearch->BitBtn3->click(); },
        *DM->QuerySearch, QuickLimitMs);
    benchSearchAction(
        "the button listing every contact by row", [] {}, [] { FormSearch->BitBtn4->click(); },
        *DM->QuerySearch, QuickLimitMs);
    // A click on a column title: the header's own signal, every contact listed by row.
    QHeaderView* titles = FormSearch->DBGrid1->horizontalHeader();
    benchSearchAction(
        "a click on the name title, every contact listed", [] { FormSearch->BitBtn4->click(); },
        [titles] { emit titles->sectionClicked(2); }, *DM->QuerySearch, SortLimitMs);
    benchSearchAction(
        "a click on the home number title, every contact listed", [] { FormSearch->BitBtn4->click(); },
        [titles] { emit titles->sectionClicked(3); }, *DM->QuerySearch, SortLimitMs);
    benchSearchKey("group edit: 'دوست'", FormSearch->EditSearchCode, QStringLiteral("دوست"), *DM->ADOQuery2,
                   QuickLimitMs);
    benchKeyAfterChange(FormSearch->ESearch, *contacts);
    DestroyProgramObjects();
    return 0;
}

// The program's resident set, from /proc/self/status, in MiB.
double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// Types text into edit key by key, as the user does.
void typeKeys(LabeledEdit* edit, const QString& text)
{
    edit->setFocus();
    for (const QChar letter : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(edit, &release);
        QCoreApplication::processEvents();
    }
}

// The child of --one-key: the whole program on the server, the search window open and
// its contacts read; then one key into each edit, each between two settings of the
// session's name that the server's statement log shows around the key's statements.
int oneKeyChild(int& argc, char** argv)
{
    Application application(argc, argv);
    ContactIndex* contacts = showSearchWindow();
    typeKeys(FormSearch->ESearch, QStringLiteral("ا"));
    contacts->waitForReading();
    QCoreApplication::processEvents();
    auto oneKey = [&](const char* what, LabeledEdit* edit, const QString& letter,
                      const QueryDataset& result) {
        if (!contacts->holdsCurrentContacts())
            std::printf("  the contacts in memory are not current\n");
        DM->ADOConnection.execute(
            QStringLiteral("SET application_name = 'storebench: %1'").arg(QLatin1String(what)));
        typeKeys(edit, letter);
        DM->ADOConnection.execute(QStringLiteral("SET application_name = 'storebench: key done'"));
        std::printf("  %-56s %10d rows\n", what, result.RecordCount());
    };
    oneKey("name key", FormSearch->ESearch, QStringLiteral("ب"), *DM->QuerySearch);
    oneKey("group key", FormSearch->EditSearchCode, QStringLiteral("د"), *DM->ADOQuery2);
    std::fflush(stdout);
    DestroyProgramObjects();
    return 0;
}

// The child of --search-memory: the whole program on the database of the run; the
// search window opened by the main window's search command, a few keys typed into
// both edits, the window closed again.
int searchMemoryChild(int& argc, char** argv)
{
    Application application(argc, argv);
    CreateProgramObjects();
    CloseSplash();
    FormMain->Show();
    QCoreApplication::processEvents();
    const double started = residentMiB();
    const double startedHeap = double(heapInUse()) / (1024 * 1024);
    FormMain->Label5Click();
    QCoreApplication::processEvents();
    DM->findChild<ContactIndex*>()->waitForReading();
    QCoreApplication::processEvents();
    typeKeys(FormSearch->ESearch, QStringLiteral("علی"));
    typeKeys(FormSearch->EditSearchCode, QStringLiteral("دو"));
    DM->findChild<ContactIndex*>()->waitForReading();
    QCoreApplication::processEvents();
    const double open = residentMiB();
    const double openHeap = double(heapInUse()) / (1024 * 1024);
    FormSearch->BitBtn1->click();
    QCoreApplication::processEvents();
    const double closed = residentMiB();
    const double closedHeap = double(heapInUse()) / (1024 * 1024);
    std::printf("  %-56s %10d\n", "contacts", DM->TableSabt->RecordCount());
    printInfo("resident, main window shown", started, "MiB");
    printInfo("resident, search window open after 5 keys", open, "MiB");
    printInfo("resident, search window closed again", closed, "MiB");
    printInfo("malloc + snapshots, main window shown", startedHeap, "MiB");
    printInfo("malloc + snapshots, search window open after 5 keys", openHeap, "MiB");
    printInfo("malloc + snapshots, search window closed again", closedHeap, "MiB");
    std::fflush(stdout);
    DestroyProgramObjects();
    return 0;
}

// Runs this program again as the child that option names, on the offscreen platform in
// folder, with the program on the server named or else on the file there; false, after
// telling why, when the child failed.
bool runChild(const QString& folder, const char* option, const QString& server = {})
{
    std::fflush(stdout);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (server.isEmpty())
        environment.remove(QStringLiteral("PHONEBOOK_DATABASE"));
    else
        environment.insert(QStringLiteral("PHONEBOOK_DATABASE"), server);
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(folder);
    child.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(option)});
    if (child.waitForStarted() && child.waitForFinished(3600000) && child.exitCode() == 0)
        return true;
    std::printf("  the %s child failed: %s\n%s\n", option, qPrintable(child.errorString()),
                child.readAllStandardError().constData());
    return false;
}

int runSearchMemory(const QString& folder)
{
    printSection("Resident memory (VmRSS) of the program with its search window opened and closed");
    std::fflush(stdout);
    CreateDatabase::create(folder, {true, GroupCount, ContactCount, 1});
    return runChild(folder, SearchMemoryChildOption) ? 0 : 1;
}

// The contacts of the file at path copied to the server, in the program's schema made afresh.
void copyToServer(const QString& path, const QString& server)
{
    Connection target;
    target.open(server);
    target.execute(QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
    CreateDatabase::createOnServer(server, {});
    const auto copying = std::chrono::steady_clock::now();
    StoreCopy::run(path, server);
    target.execute(QStringLiteral("ANALYZE"));
    std::printf("\n  %d contacts copied to the server: %.1f s\n", ContactCount,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - copying).count());
}

int runOneKey(const QString& folder)
{
    printSection("One key on the server of PHONEBOOK_BENCH_SERVER, between two session names in its log");
    const QString server = qEnvironmentVariable("PHONEBOOK_BENCH_SERVER");
    if (server.isEmpty()) {
        std::printf("  no server named\n");
        return 1;
    }
    copyToServer(CreateDatabase::create(folder, {true, GroupCount, ContactCount, 1}), server);
    return runChild(folder, OneKeyChildOption, server) ? 0 : 1;
}

void benchSearchWindow(const QString& folder, const QString& server = {})
{
    printSection(
        server.isEmpty()
            ? "(e) Search window: key release to the grid showing the result (offscreen)"
            : "(g) The same on the PostgreSQL server of PHONEBOOK_BENCH_SERVER, the raw engine being "
              "libpq");
    runChild(folder, SearchChildOption, server);
}

// What the entry window does with a contact chosen in a list: find its row in the
// table's snapshot, read it again from the file, and write it back only if no other
// program changed it meanwhile. The last row is the farthest for the search.
void benchChosenContact(Connection& connection)
{
    printSection("(f) A chosen contact found by its row, read again and written (last row)");
    TableDataset phone(QStringLiteral("BenchPhone"), connection, QStringLiteral("Phone"));
    phone.Open();
    sqlite3_stmt* last = nullptr;
    sqlite3_prepare_v2(connection.handle(), "SELECT max(Row) FROM Phone", -1, &last, nullptr);
    sqlite3_step(last);
    const qint64 lastRow = sqlite3_column_int64(last, 0);
    sqlite3_finalize(last);

    int turn = 0;
    auto nextMobile = [&turn] { return QStringLiteral("0912 %1").arg(++turn); };
    const std::vector<Timing> timings = measureInTurns(
        {[&] {
             if (!phone.Locate(QStringLiteral("Row"), {lastRow}, 0) || !phone.RefreshRecord())
                 throw DatabaseError(QStringLiteral("the chosen contact is gone"));
         },
         [&] {
             phone.Edit();
             phone.setFieldValues(QStringLiteral("mobil"), nextMobile());
             phone.Post();
         },
         [&] {
             stepAll(connection.handle(), "SELECT * FROM Phone WHERE Row = " + QByteArray::number(lastRow));
         },
         [&] {
             const QByteArray sql = "UPDATE Phone SET Mobil = '" + nextMobile().toUtf8() +
                                    "' WHERE Row = " + QByteArray::number(lastRow);
             sqlite3_exec(connection.handle(), sql.constData(), nullptr, nullptr, nullptr);
         }});
    std::printf("  %-56s %13s %13s\n", "", "median", "min");
    printTiming("Locate by Row + RefreshRecord", timings[0]);
    printTiming("Edit + Post, only if unchanged since read", timings[1]);
    printTiming("raw engine: SELECT by Row", timings[2]);
    printTiming("raw engine: UPDATE by Row", timings[3]);
    printTarget("finding and reading the chosen contact", timings[0].median, "ms", 50);
    printTarget("writing it", timings[1].median, "ms", 50);
    // The program's write also compares every column read and reads the row back.
    printInfo("ratio of the writes (medians)", timings[1].median / timings[3].median, "x");
}

// The figures of the events that read the contacts again, each beside the raw engine
// stepping the statements the event runs and beside the limit: no event blocks the
// window's thread for more than this.
constexpr double BlockLimitMs = 100;
constexpr int WatchIntervalMs = 5;
// How long an event may take before its figures say "timed out".
constexpr int EventTimeoutMs = 180000;
// How far from the top and from the end of the shown rows a changed contact is looked
// for; its name, unchanged, keeps it near where it was chosen.
constexpr int ChangedRowReach = 5000;
// The contacts' text columns, whose stored bytes the memory is compared with.
const char* const TextColumns[] = {"Name",    "Home", "Company", "Fax", "Mobil", "City",
                                   "Factory", "Pish", "Postcod", "Ad1", "Ad2",   "Ad3"};

// The bytes of the contacts' text cells as the store keeps them, summed with SQL.
double storedTextBytes(const Connection& connection)
{
    QByteArrayList sums;
    for (const char* column : TextColumns)
        sums << (connection.server() ? QByteArray("coalesce(sum(octet_length(") + column + "::text)), 0)"
                                     : QByteArray("total(length(CAST(") + column + " AS BLOB)))");
    const QByteArray sql = "SELECT " + sums.join(" + ") + " FROM Phone";
    if (connection.server()) {
        PGresult* result = PQexec(connection.server(), sql.constData());
        const double bytes =
            PQresultStatus(result) == PGRES_TUPLES_OK ? std::atof(PQgetvalue(result, 0, 0)) : -1;
        PQclear(result);
        return bytes;
    }
    sqlite3_stmt* statement = nullptr;
    double bytes = -1;
    if (sqlite3_prepare_v2(connection.handle(), sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        bytes = sqlite3_column_double(statement, 0);
    sqlite3_finalize(statement);
    return bytes;
}

qint64 contactCount(const Connection& connection)
{
    const RawRead read = rawRead(connection, "SELECT Row FROM Phone");
    return read.rows;
}

// One line of /proc/self/status, in MiB.
double statusMiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

// Starts the peak resident set (VmHWM) again from what is resident now.
void resetResidentPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        std::printf("  cannot reset the peak resident set: %s\n", qPrintable(clearRefs.errorString()));
}

// A timer on the window's thread that notes its own lateness: the largest gap between
// two firings, less the interval, is the longest time the thread answered nothing.
// On each firing it also notes whether the rows shown are none.
class ThreadWatch : public QObject
{
public:
    explicit ThreadWatch(std::function<int()> shownRows) : m_shownRows(std::move(shownRows))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(WatchIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
        m_last = std::chrono::steady_clock::now();
        m_wasEmpty = m_shownRows() == 0;
        m_timer.start();
    }

    void stop()
    {
        fire();
        m_timer.stop();
    }

    double longestBlockMs() const { return m_longestBlockMs; }
    double emptyMs() const { return m_emptyMs; }

private:
    void fire()
    {
        const auto now = std::chrono::steady_clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - m_last).count();
        m_longestBlockMs = std::max(m_longestBlockMs, gap - WatchIntervalMs);
        if (m_wasEmpty)
            m_emptyMs += gap;
        m_wasEmpty = m_shownRows() == 0;
        m_last = now;
    }

    std::function<int()> m_shownRows;
    QTimer m_timer;
    std::chrono::steady_clock::time_point m_last;
    bool m_wasEmpty = false;
    double m_longestBlockMs = 0;
    double m_emptyMs = 0;
};

// Every message box not answered in advance, answered with its default button once it
// is up, as a user who reads it and presses Enter.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show) {
            QTimer::singleShot(0, box, [box] {
                QAbstractButton* button = box->defaultButton()
                                              ? static_cast<QAbstractButton*>(box->defaultButton())
                                              : box->escapeButton();
                if (button)
                    button->click();
                else
                    box->done(QMessageBox::Ok);
            });
        }
        return false;
    }
};

struct EventFigures
{
    double blockMs = 0;
    double emptyMs = 0;
    double totalMs = 0;
    bool finished = false;
};

// Runs event from the window's event loop, as the user's key or click does, and goes on
// running the loop until finished says the new rows are shown (polled every 10 ms), or
// EventTimeoutMs has passed. shownRows tells how many rows the window shows.
EventFigures measureEvent(const std::function<void()>& event, const std::function<bool()>& finished,
                          const std::function<int()>& shownRows)
{
    EventFigures figures;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!figures.finished && finished()) {
            figures.finished = true;
            loop.quit();
        }
    });
    QTimer::singleShot(EventTimeoutMs, &loop, &QEventLoop::quit);
    ThreadWatch watch(shownRows);
    const auto start = std::chrono::steady_clock::now();
    QTimer::singleShot(0, &loop, [&] {
        poll.start();
        try {
            event();
        } catch (const std::exception& error) {
            std::printf("  the event failed: %s\n", error.what());
            loop.quit();
        }
    });
    loop.exec();
    watch.stop();
    figures.totalMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    figures.blockMs = watch.longestBlockMs();
    figures.emptyMs = watch.emptyMs();
    return figures;
}

// The raw engine stepping statements one after the other on the program's connection.
double rawMs(const QList<QByteArray>& statements)
{
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray& sql : statements)
        rawRead(DM->ADOConnection, sql);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QByteArray statementOf(const QueryDataset& query)
{
    return query.SQL.Text().toUtf8();
}

ContactIndex* keptContacts();
bool contactsCurrent();
int shownGridRows();

void printEvent(const char* title, const EventFigures& figures, double rawEngineMs)
{
    std::printf("  %s\n", title);
    if (!figures.finished) {
        ContactIndex* contacts = keptContacts();
        std::printf("  %-56s %10s (grid %d rows, QuerySearch %d, contacts %s)\n", "  the new rows shown",
                    "timed out", shownGridRows(), DM->QuerySearch->RecordCount(),
                    !contacts               ? "not made"
                    : contacts->isReading() ? "being read"
                    : contactsCurrent()     ? "current"
                                            : "out of date");
    }
    printTarget("  longest block of the window's thread", figures.blockMs, "ms", BlockLimitMs);
    printInfo("  raw engine stepping the event's statements", rawEngineMs, "ms");
    printInfo("  the grid showed no rows", figures.emptyMs, "ms");
    printInfo("  event to the new rows shown", figures.totalMs, "ms");
    std::fflush(stdout);
}

// The dataset the search window's grid shows, if the window is open.
Dataset* shownDataset()
{
    if (!FormSearch || !FormSearch->isVisible() || !FormSearch->DBGrid1->dataSource())
        return nullptr;
    return FormSearch->DBGrid1->dataSource()->DataSet();
}

int shownGridRows()
{
    return shownDataset() ? FormSearch->DBGrid1->model()->rowCount() : -1;
}

Field* contactField(const Dataset& dataset, const QString& column)
{
    Field* field = dataset.FindField(column);
    return field ? field : dataset.FindField(QStringLiteral("Phone.") + column);
}

// The row the grid shows first, chosen as the user chooses it, and its Row.
qint64 chooseFirstShownRow()
{
    Dataset* shown = shownDataset();
    shown->First();
    FormSearch->DBGrid1->setFocus();
    return contactField(*shown, QStringLiteral("Row"))->Value().toLongLong();
}

// Where among the first rows dataset shows the contact of Row row is; -1 when not there.
int shownPlace(const Dataset& dataset, qint64 row)
{
    const Field* rowField = contactField(dataset, QStringLiteral("Row"));
    if (!dataset.Active() || !rowField)
        return -1;
    // A contact whose name the store sorts last (a null name on a server) is near the end.
    const int count = dataset.RecordCount();
    for (int place = 0; place < std::min(count, ChangedRowReach); ++place) {
        if (dataset.displayValue(place, *rowField).toLongLong() == row)
            return place;
    }
    for (int place = std::max(ChangedRowReach, count - ChangedRowReach); place < count; ++place) {
        if (dataset.displayValue(place, *rowField).toLongLong() == row)
            return place;
    }
    return -1;
}

// Whether dataset shows the contact of Row row with value in its column Ad3.
bool showsChange(const Dataset* dataset, qint64 row, const QString& value)
{
    if (!dataset)
        return false;
    const int place = shownPlace(*dataset, row);
    const Field* ad3 = contactField(*dataset, QStringLiteral("Ad3"));
    return place >= 0 && ad3 && dataset->displayValue(place, *ad3).toString() == value;
}

// Another desk's change: a connection of its own writes Ad3 of the contact of Row row.
void changeElsewhere(const QString& ad3, qint64 row)
{
    Connection other;
    other.open(DM->ADOConnection.path());
    other.execute(QStringLiteral("UPDATE Phone SET Ad3 = '%1' WHERE Row = %2").arg(ad3).arg(row));
}

// When an event timed out: where the grid shows the changed contact, and with what.
void explainChange(const EventFigures& figures, qint64 row, const QString& value)
{
    const Dataset* shown = shownDataset();
    if (figures.finished || !shown)
        return;
    const int place = shownPlace(*shown, row);
    const Field* ad3 = contactField(*shown, QStringLiteral("Ad3"));
    std::printf("    the contact of Row %lld: place %d, Ad3 '%s' for '%s'\n", row, place,
                place >= 0 && ad3 ? qPrintable(shown->displayValue(place, *ad3).toString()) : "",
                qPrintable(value));
}

ContactIndex* keptContacts()
{
    return DM->findChild<ContactIndex*>();
}

bool contactsCurrent()
{
    ContactIndex* contacts = keptContacts();
    return contacts && !contacts->isReading() && contacts->holdsCurrentContacts();
}

// Presses Enter (or Delete) on the search window's grid, and in the entry window that comes
// up does what the user does there.
void openChosenContact(Qt::Key key, const std::function<void()>& inEntryWindow)
{
    QTimer::singleShot(0, FSabt, inEntryWindow);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier,
                    key == Qt::Key_Return ? QStringLiteral("\r") : QString());
    QApplication::sendEvent(FormSearch->DBGrid1, &press);
}

// Waits, running the event loop, until condition holds; false after a timeout.
bool waitUntil(const std::function<bool()>& condition)
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(EventTimeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QAction* toolsCommand(const QString& caption)
{
    for (QAction* action : FormMain->Tools->menu()->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

// The child of --events: the whole program on the database of the run, driven through
// its windows; each event measured from the window's own thread.
int eventsChild(int& argc, char** argv)
{
    Application application(argc, argv);
    BoxAnswerer boxes;
    CreateProgramObjects();
    CloseSplash();
    FormMain->Show();
    QCoreApplication::processEvents();
    const double startupResident = statusMiB("VmRSS:");
    const double textMiB = storedTextBytes(DM->ADOConnection) / (1024 * 1024);
    const qint64 contacts = contactCount(DM->ADOConnection);
    std::printf("  %-56s %10lld\n", "contacts", contacts);
    printInfo("stored text of the contacts", textMiB, "MiB");
    const double memoryLimit = 2 * textMiB;
    printTarget("resident, main window shown", startupResident, "MiB", memoryLimit);
    std::fflush(stdout);

    // The first F7: the search window opens on every contact by name, the contacts kept
    // in memory read for the first time.
    EventFigures figures =
        measureEvent([] { FormMain->N7->trigger(); },
                     [contacts] { return shownGridRows() == contacts && contactsCurrent(); }, shownGridRows);
    printEvent("the first F7: the search window on every contact", figures,
               rawMs({statementOf(*DM->QuerySearch)}));
    printTarget("resident, search window open, its rows shown", statusMiB("VmRSS:"), "MiB", memoryLimit);

    // The entry window's edit OK on the first contact shown.
    qint64 chosen = chooseFirstShownRow();
    const QString edited = QStringLiteral("نشانی ویرایش‌شده");
    figures = measureEvent(
        [&] {
            openChosenContact(Qt::Key_Return, [&] {
                FSabt->ad3->setText(edited);
                MessageBox::setNextAnswer(QMessageBox::Ok);
                FSabt->BitBtn2->click();
            });
        },
        [&] { return shownGridRows() == contacts && showsChange(shownDataset(), chosen, edited); },
        shownGridRows);
    printEvent("the entry window's edit OK (Enter on the first row)", figures,
               rawMs({statementOf(*DM->QuerySearch)}));
    explainChange(figures, chosen, edited);

    // Its delete OK on the first contact shown, the window then closed.
    chosen = chooseFirstShownRow();
    figures = measureEvent(
        [&] {
            openChosenContact(Qt::Key_Delete, [] {
                MessageBox::setNextAnswer(QMessageBox::Yes);
                FSabt->BitBtn3->click();
                FSabt->BitBtn1->click();
            });
        },
        [&] { return shownGridRows() == contacts - 1 && shownPlace(*shownDataset(), chosen) < 0; },
        shownGridRows);
    printEvent("the entry window's delete OK (Delete on the first row)", figures,
               rawMs({statementOf(*DM->QuerySearch)}));

    // The group search, then the edit of its first row: the entry window runs the name
    // search again, the search window its group search.
    typeKeys(FormSearch->EditSearchCode, QStringLiteral("دوست"));
    // The rows shown before stay while the group search's are read: its own rows are in once
    // it is no longer being brought up to date.
    if (!waitUntil([] {
            return shownDataset() == DM->ADOQuery2 && !DM->ADOQuery2->isRefreshing() &&
                   DM->ADOQuery2->RecordCount() > 0;
        }))
        std::printf("  the group search showed no rows\n");
    const int groupRows = shownGridRows();
    chosen = chooseFirstShownRow();
    const QString editedInGroup = QStringLiteral("نشانی ویرایش‌شده در گروه");
    figures = measureEvent(
        [&] {
            openChosenContact(Qt::Key_Return, [&] {
                FSabt->ad3->setText(editedInGroup);
                MessageBox::setNextAnswer(QMessageBox::Ok);
                FSabt->BitBtn2->click();
            });
        },
        [&] {
            return shownGridRows() == groupRows && showsChange(shownDataset(), chosen, editedInGroup) &&
                   DM->QuerySearch->Active() && DM->QuerySearch->RecordCount() == contacts - 1;
        },
        shownGridRows);
    printEvent("the group search's edit OK ('دوست', Enter on the first row)", figures,
               rawMs({statementOf(*DM->ADOQuery2), statementOf(*DM->QuerySearch)}));
    explainChange(figures, chosen, editedInGroup);

    // Another desk changes a contact; then one letter typed into the name edit: the
    // contacts in memory are read again before the result shows.
    changeElsewhere(QStringLiteral("نشانی از میز دیگر"), chosen);
    const SearchQuery oneLetter = SearchQuery::byName(QStringLiteral("ا"));
    const QByteArray oneLetterStatement = oneLetter.statement().join(u'\n').toUtf8();
    const qint64 oneLetterRows = rawRead(DM->ADOConnection, oneLetterStatement).rows;
    figures = measureEvent(
        [] {
            FormSearch->ESearch->setFocus();
            FormSearch->ESearch->clear();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ا"));
            QApplication::sendEvent(FormSearch->ESearch, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ا"));
            QApplication::sendEvent(FormSearch->ESearch, &release);
        },
        [oneLetterRows] {
            return shownDataset() == DM->QuerySearch && shownGridRows() == oneLetterRows && contactsCurrent();
        },
        shownGridRows);
    printEvent("the key 'ا' in the name edit after another desk changed a contact", figures,
               rawMs({oneLetterStatement}));

    // Every contact by name, back to the main window; another desk changes the first of
    // them; F7 again. The peak of the resident set is that of the re-read.
    FormSearch->BitBtn3->click();
    if (!waitUntil(
            [contacts] { return shownDataset() == DM->QuerySearch && shownGridRows() == contacts - 1; }))
        std::printf("  the button listing every contact showed no rows\n");
    FormSearch->BitBtn1->click();
    QCoreApplication::processEvents();
    chosen = DM->QuerySearch->Active() && DM->QuerySearch->RecordCount() > 0
                 ? (DM->QuerySearch->First(),
                    contactField(*DM->QuerySearch, QStringLiteral("Row"))->Value().toLongLong())
                 : 1;
    const QString changedElsewhere = QStringLiteral("نشانی دیگر از میز دیگر");
    changeElsewhere(changedElsewhere, chosen);
    resetResidentPeak();
    const double beforeReRead = statusMiB("VmRSS:");
    figures = measureEvent([] { FormMain->N7->trigger(); },
                           [&] {
                               return shownGridRows() == contacts - 1 &&
                                      showsChange(shownDataset(), chosen, changedElsewhere) &&
                                      contactsCurrent();
                           },
                           shownGridRows);
    printEvent("F7 after another desk changed a contact", figures, rawMs({statementOf(*DM->QuerySearch)}));
    explainChange(figures, chosen, changedElsewhere);
    const double reReadPeak = statusMiB("VmHWM:");
    printInfo("resident before that re-read", beforeReRead, "MiB");
    printTarget("resident at the peak of that re-read", reReadPeak, "MiB", memoryLimit);

    // The tools menu's CSV import of one contact, from the main window; the datasets
    // shown are read again.
    FormSearch->BitBtn1->click();
    QCoreApplication::processEvents();
    const QString csv = QDir::current().filePath(QStringLiteral("one-contact.csv"));
    {
        QFile file(csv);
        if (!file.open(QIODevice::WriteOnly))
            std::printf("  cannot write %s\n", qPrintable(csv));
        // A name of its own, not the same as one imported into the same store before.
        file.write(QStringLiteral("Name,Mobile Phone\r\nمخاطب آورده‌شده %1,09120000000\r\n")
                       .arg(QCoreApplication::applicationPid())
                       .toUtf8());
    }
    QAction* importCsv = toolsCommand(QStringLiteral("آوردن نشانی‌ها از CSV…"));
    const int boxesBefore = MessageBox::shownCount();
    figures = measureEvent(
        [&] {
            FileDialog::setNextAnswer(csv);
            MessageBox::setNextAnswer(QMessageBox::Ok);
            importCsv->trigger();
        },
        [&] {
            return MessageBox::shownCount() > boxesBefore && DM->QuerySearch->Active() &&
                   DM->QuerySearch->RecordCount() == contacts &&
                   (!DM->TableSabt->Active() || DM->TableSabt->RecordCount() == contacts);
        },
        [] { return DM->QuerySearch->Active() ? DM->QuerySearch->RecordCount() : 0; });
    QList<QByteArray> reopened;
    for (const QueryDataset* query : {DM->QuerySearch, DM->QueryMaster, DM->ADOQuery2}) {
        if (query->Active())
            reopened << statementOf(*query);
    }
    reopened << "SELECT * FROM Phone"
             << "SELECT * FROM Grp";
    printEvent("the tools menu's import of one contact from CSV (main window)", figures, rawMs(reopened));
    std::printf("  %-56s %s\n", "  the import's box said",
                qPrintable(MessageBox::lastText().simplified().left(60)));
    std::fflush(stdout);
    DestroyProgramObjects();
    return 0;
}

// The events at the count of the run, on the file and, with PHONEBOOK_BENCH_SERVER, on
// that server: the start-up, then the events child.
int runEvents(const QString& folder)
{
    std::printf(
        "storebench --events: the window's thread while the contacts are read again, resident memory, "
        "start-up\n"
        "\n"
        "Each event runs in a child process with the whole program on the offscreen platform, driven\n"
        "through its windows, one after the other: the first F7, the entry window's edit OK and delete\n"
        "OK on the first row shown, the group search's edit OK, a key in the name edit and F7, each\n"
        "after another desk changed a contact, the tools menu's import of one contact from CSV.\n"
        "A %d ms precise timer on the window's thread\n"
        "notes its own lateness: the longest block is the largest gap between two firings, less %d ms,\n"
        "from the event until its new rows are shown (polled every 10 ms), beside the limit and the\n"
        "raw engine stepping the statements the event runs (what a window that blocks waits for).\n"
        "The grid showed no rows: the time the timer found the grid empty. Resident memory is VmRSS,\n"
        "the peak VmHWM after writing 5 to /proc/self/clear_refs, beside twice the contacts' stored\n"
        "text (the bytes of their text cells, summed with SQL on the same store).\n",
        WatchIntervalMs, WatchIntervalMs);
    double load[3];
    if (getloadavg(load, 3) == 3)
        std::printf("\nLoad average before the run: %.2f %.2f %.2f\n", load[0], load[1], load[2]);

    printSection("Creating the database");
    const auto start = std::chrono::steady_clock::now();
    const QString path = CreateDatabase::create(folder, {true, GroupCount, ContactCount, 1});
    std::printf("  %d contacts in %d groups: %.1f s\n", ContactCount, GroupCount,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    {
        Connection connection;
        connection.open(path);
        benchStartup(connection, folder);
    }
    printSection("(h) Events on the file");
    bool done = runChild(folder, EventsChildOption);

    const QString server = qEnvironmentVariable("PHONEBOOK_BENCH_SERVER");
    if (!server.isEmpty()) {
        copyToServer(path, server);
        Connection connection;
        connection.open(server);
        benchStartup(connection, folder, server);
        printSection(
            "(h) Events on the PostgreSQL server of PHONEBOOK_BENCH_SERVER, the raw engine being libpq");
        done = runChild(folder, EventsChildOption, server) && done;
    }
    return done ? 0 : 1;
}

int runBench(const QString& folder)
{
    printHeader();

    printSection("Creating the database");
    const auto start = std::chrono::steady_clock::now();
    const QString path = CreateDatabase::create(folder, {true, GroupCount, ContactCount, 1});
    const double creation =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("  %d contacts in %d groups: %.1f ms\n", ContactCount, GroupCount, creation);

    Connection connection;
    connection.open(path);
    compareQuery(
        connection, "(a) select * / from phone / \\rorder by name",
        {QStringLiteral("select *"), QStringLiteral("from phone"), QStringLiteral("\rorder by name")});
    compareQuery(
        connection, "(a) one-letter search: name like '%ا%' order by name",
        {QStringLiteral("select * from phone where (name like '%ا%')"), QStringLiteral("order by name")});
    benchStartup(connection, folder);
    benchSnapshotMemory(connection);
    benchLike(connection, path);
    benchSearchWindow(folder);
    benchChosenContact(connection);

    // The same search window on a server, when one is named: the bench's contacts
    // copied there, in the program's schema made afresh.
    const QString server = qEnvironmentVariable("PHONEBOOK_BENCH_SERVER");
    if (!server.isEmpty()) {
        copyToServer(path, server);
        benchSearchWindow(folder, server);
    }
    return 0;
}

// Queues a call when the main window is first shown.
class MainWindowShown : public QObject
{
public:
    explicit MainWindowShown(std::function<void()> call) : m_call(std::move(call)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_call && event->type() == QEvent::Show && watched == FormMain) {
            QTimer::singleShot(0, this, std::move(m_call));
            m_call = nullptr;
        }
        return false;
    }

private:
    std::function<void()> m_call;
};

// The child of (b): the program's own start-up, ended as soon as the main
// window's event loop dispatches its first event.
int startupChild(int& argc, char** argv, qint64 mainEntry)
{
    Application application(argc, argv);
    // The splash lets the window system map it during start-up, which runs
    // queued calls early; so the measuring call is queued only once the main
    // window is shown, right before the event loop starts.
    MainWindowShown shown([mainEntry] {
        const qint64 loop = realtimeNs();
        std::printf("%lld %lld\n", mainEntry, loop);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    application.installEventFilter(&shown);
    return RunProgram();
}

} // namespace

int main(int argc, char** argv)
{
    const qint64 mainEntry = realtimeNs();
    if (argc > 1 && std::strcmp(argv[1], StartupChildOption) == 0)
        return startupChild(argc, argv, mainEntry);
    if (argc > 1 && std::strcmp(argv[1], SearchChildOption) == 0)
        return searchChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], SearchMemoryChildOption) == 0)
        return searchMemoryChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], OneKeyChildOption) == 0)
        return oneKeyChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], EventsChildOption) == 0)
        return eventsChild(argc, argv);
    const bool searchMemory = argc > 1 && std::strcmp(argv[1], SearchMemoryOption) == 0;
    const bool oneKey = argc > 1 && std::strcmp(argv[1], OneKeyOption) == 0;
    const bool events = argc > 1 && std::strcmp(argv[1], EventsOption) == 0;
    if (searchMemory || oneKey || events) {
        --argc;
        ++argv;
    }

    QCoreApplication application(argc, argv);
    if (argc > 1)
        ContactCount = std::max(1, std::atoi(argv[1]));
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder: %s\n", qPrintable(folder.errorString()));
        return 1;
    }
    try {
        if (oneKey)
            return runOneKey(folder.path());
        if (events)
            return runEvents(folder.path());
        return searchMemory ? runSearchMemory(folder.path()) : runBench(folder.path());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "storebench: %s\n", error.what());
        return 1;
    }
}
