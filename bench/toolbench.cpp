// Times the companion command's imports, exports, copy to a server and backup of
// a server, each run as a child process with its peak resident memory, beside the
// plain peer doing the same work in the same run: sqlite3's .import and -csv,
// python3-xlsxwriter's constant-memory mode, psql's \copy and pg_dump. It prints
// figures and ratios and never fails because of a time.
//
//   toolbench [COUNT] [--tool PATH] [--data FILE] [--runs N] [--only WHAT,...]
//
// COUNT contacts in 200 groups (100 000 unless given) are made with the tool's own
// `create --demo`, unless --data names a directory file to read instead (never
// written). --tool names another phonebook-tool (the one beside this program by
// default), so that an earlier build can be measured on the same data. --runs
// gives each figure's median of N runs (1 by default). --only keeps some of import,
// export, copy, backup. The server is PHONEBOOK_BENCH_SERVER's, whose schema
// "phonebook" is made afresh, or else a throwaway one of scripts/test-postgres.sh on
// the port TOOLBENCH_PORT (5470 unless given).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int GroupCount = 200;
constexpr double MemoryGoalMb = 150;
constexpr double ServerRatioGoal = 2;

// The contact's stored columns, as the program's schema and the server's copy name them.
const char* const PhoneColumns =
    "code, name, home, company, fax, mobil, city, factory, pish, postcod, ad1, ad2, ad3";

struct Run
{
    double seconds = 0;
    double peakMb = 0;
    bool ok = false;
};

// Runs `program` with `arguments` as a child, its standard output into `output`
// when given; its wall time and peak resident memory (wait4's ru_maxrss).
Run runChild(const QString& program, const QStringList& arguments, const QString& output = {})
{
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& argument : arguments)
        words.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const QByteArray outputPath = output.toLocal8Bit();

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int out = output.isEmpty() ? open("/dev/null", O_WRONLY)
                                         : open(outputPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        std::perror(argv[0]);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMb = double(usage.ru_maxrss) / 1024;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok)
        std::fprintf(stderr, "toolbench: %s %s failed\n", qPrintable(program),
                     qPrintable(arguments.join(u' ')));
    return run;
}

// The median of `runs` runs of `once`, each after `prepare` (not timed); the peak
// memory is the largest of them.
template <typename Prepare, typename Once> Run measure(int runs, Prepare prepare, Once once)
{
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        prepare();
        all.push_back(once());
    }
    std::sort(all.begin(), all.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run median = all[all.size() / 2];
    for (const Run& run : all) {
        median.peakMb = std::max(median.peakMb, run.peakMb);
        median.ok = median.ok && run.ok;
    }
    return median;
}

void printHeader(const char* title)
{
    std::printf("\n%s\n  %-34s %9s %9s   %-22s %9s %9s %7s   %s\n", title, "figure", "program", "peak",
                "peer", "peer", "peak", "ratio", "goal");
}

// One line: the program's run beside its peer's; the goal is a ratio, or memory.
void printLine(const char* figure, const Run& program, const char* peerName, const Run& peer,
               const char* goal)
{
    std::printf("  %-34s %8.2fs %7.0fMB   %-22s %8.2fs %7.0fMB %7.2f   %s%s\n", figure, program.seconds,
                program.peakMb, peerName, peer.seconds, peer.peakMb, program.seconds / peer.seconds, goal,
                program.ok && peer.ok ? "" : "  (a run failed: see above)");
}

QString memoryGoal(const Run& program)
{
    return QStringLiteral("memory ≤ %1 MB: %2")
        .arg(MemoryGoalMb)
        .arg(program.peakMb <= MemoryGoalMb ? QLatin1String("met") : QLatin1String("NOT met"));
}

QString ratioGoal(const Run& program, const Run& peer)
{
    return QStringLiteral("≤ %1×: %2")
        .arg(ServerRatioGoal)
        .arg(program.seconds <= ServerRatioGoal * peer.seconds ? QLatin1String("met")
                                                               : QLatin1String("NOT met"));
}

// Runs a statement, or one of psql's backslash commands, on the server with psql;
// exits when it fails.
void psql(const QString& server, const QString& sql)
{
    if (!runChild(QStringLiteral("psql"),
                  {QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), server,
                   QStringLiteral("-c"),
                   sql.startsWith(u'\\') ? sql : QStringLiteral("SET client_min_messages = warning; ") + sql})
             .ok)
        std::exit(1);
}

// A throwaway server of the tests' script, stopped when the bench ends.
class ThrowawayServer
{
public:
    explicit ThrowawayServer(const QString& folder) : m_folder(folder)
    {
        QProcess start;
        const QString port = qEnvironmentVariable("TOOLBENCH_PORT", QStringLiteral("5470"));
        start.start(QStringLiteral("sh"), {m_script, QStringLiteral("start"), m_folder, port});
        start.waitForFinished(120000);
        m_uri = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
        if (start.exitCode() != 0 || m_uri.isEmpty()) {
            std::fprintf(stderr, "toolbench: no server: %s\n", start.readAllStandardError().constData());
            std::exit(1);
        }
    }
    ~ThrowawayServer()
    {
        QProcess::execute(QStringLiteral("sh"), {m_script, QStringLiteral("stop"), m_folder});
    }
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;
    QString uri() const { return m_uri; }

private:
    const QString m_script = QStringLiteral(PHONEBOOK_SOURCE_DIR "/scripts/test-postgres.sh");
    QString m_folder;
    QString m_uri;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Each figure shows as soon as it is measured, also when the output is a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QStringList arguments = application.arguments().mid(1);
    int count = 100000;
    int runs = 1;
    QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/phonebook-tool");
    QString data;
    QStringList only{QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("copy"),
                     QStringLiteral("backup")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString next = arguments.value(i + 1);
        if (argument == QLatin1String("--tool")) {
            tool = next;
            ++i;
        } else if (argument == QLatin1String("--data")) {
            data = QFileInfo(next).absoluteFilePath();
            ++i;
        } else if (argument == QLatin1String("--runs")) {
            runs = std::max(1, next.toInt());
            ++i;
        } else if (argument == QLatin1String("--only")) {
            only = next.split(u',');
            ++i;
        } else {
            count = argument.toInt();
        }
    }
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/toolbench-XXXXXX"));
    const QString folder = work.path();
    const auto path = [&](const char* name) { return folder + u'/' + QLatin1String(name); };

    std::printf("toolbench: %s\n", qPrintable(tool));
    if (data.isEmpty()) {
        QDir().mkpath(path("data"));
        const auto start = std::chrono::steady_clock::now();
        if (!runChild(tool, {QStringLiteral("create"), QStringLiteral("--demo"), QStringLiteral("--groups"),
                             QString::number(GroupCount), QStringLiteral("--contacts"),
                             QString::number(count), path("data")})
                 .ok)
            return 1;
        data = path("data") + QStringLiteral("/dbphone.mdb");
        std::printf("%d contacts in %d groups made by the tool: %.1f s\n", count, GroupCount,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } else {
        std::printf("contacts of %s\n", qPrintable(data));
    }
    std::printf("median of %d run(s); peak = the child's largest resident memory\n", runs);
    const QString sqlite3 = QStringLiteral("sqlite3");
    const QString peerCsv = path("peer.csv");
    runChild(sqlite3,
             {QStringLiteral("-csv"), QStringLiteral("-header"), data, QStringLiteral("SELECT * FROM Phone")},
             peerCsv);

    // Each import goes into a new empty directory.
    int fresh = 0;
    QString importInto;
    const auto newDirectory = [&] {
        const QString into = path("import-") + QString::number(++fresh);
        QDir().mkpath(into);
        runChild(tool, {QStringLiteral("create"), into});
        importInto = into + QStringLiteral("/dbphone.mdb");
    };
    const auto newPlainFile = [&] { QFile::remove(path("plain.db")); };
    const auto removing = [&](const QString& file) { return [file] { QFile::remove(file); }; };

    if (only.contains(QLatin1String("export"))) {
        printHeader("Exports of every contact");
        const Run peer = measure(runs, removing(path("plain.csv")), [&] {
            return runChild(sqlite3, {QStringLiteral("-csv"), data, QStringLiteral("SELECT * FROM Phone")},
                            path("plain.csv"));
        });
        for (const char* format : {"csv", "vcard"}) {
            const QString out = path("export.") + QLatin1String(format);
            const Run program = measure(runs, removing(out), [&] {
                return runChild(tool, {QStringLiteral("export-") + QLatin1String(format), data, out});
            });
            printLine(qPrintable(QStringLiteral("export-") + QLatin1String(format)), program, "sqlite3 -csv",
                      peer, qPrintable(memoryGoal(program)));
        }
        const Run program = measure(runs, removing(path("export.xlsx")), [&] {
            return runChild(tool, {QStringLiteral("export-xlsx"), data, path("export.xlsx")});
        });
        const QString script = QStringLiteral(
            "import sqlite3, sys, xlsxwriter\n"
            "book = xlsxwriter.Workbook(sys.argv[2], {'constant_memory': True})\n"
            "sheet = book.add_worksheet()\n"
            "for r, row in enumerate(sqlite3.connect(sys.argv[1]).execute('SELECT * FROM Phone')):\n"
            "    for c, value in enumerate(row):\n"
            "        sheet.write_string(r, c, '' if value is None else str(value))\n"
            "book.close()\n");
        const Run python = measure(runs, removing(path("plain.xlsx")), [&] {
            return runChild(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), script, data, path("plain.xlsx")});
        });
        printLine("export-xlsx", program, "python3-xlsxwriter", python, qPrintable(memoryGoal(program)));
    }

    if (only.contains(QLatin1String("import"))) {
        printHeader("Imports into an empty directory");
        // The files to import are the tool's own exports.
        runChild(tool, {QStringLiteral("export-csv"), data, path("import.csv")});
        runChild(tool, {QStringLiteral("export-vcard"), data, path("import.vcf")});
        const Run peer = measure(runs, newPlainFile, [&] {
            return runChild(sqlite3,
                            {path("plain.db"), QStringLiteral(".import --csv %1 phone").arg(peerCsv)});
        });
        const Run csv = measure(runs, newDirectory, [&] {
            return runChild(tool, {QStringLiteral("import-csv"), importInto, path("import.csv")});
        });
        printLine("import-csv", csv, "sqlite3 .import", peer, qPrintable(memoryGoal(csv)));
        const Run vcard = measure(runs, newDirectory, [&] {
            return runChild(tool, {QStringLiteral("import-vcard"), importInto, path("import.vcf")});
        });
        printLine("import-vcard", vcard, "sqlite3 .import (csv)", peer, qPrintable(memoryGoal(vcard)));
    }

    if (!only.contains(QLatin1String("copy")) && !only.contains(QLatin1String("backup")))
        return 0;
    std::unique_ptr<ThrowawayServer> throwaway;
    QString server = qEnvironmentVariable("PHONEBOOK_BENCH_SERVER");
    if (server.isEmpty()) {
        throwaway = std::make_unique<ThrowawayServer>(path("server"));
        server = throwaway->uri();
    }
    std::printf("\nserver: %s\n", qPrintable(server));
    const auto newServerDirectory = [&] {
        psql(server, QStringLiteral("DROP SCHEMA IF EXISTS phonebook CASCADE"));
        runChild(tool, {QStringLiteral("create"), QStringLiteral("--database"), server});
    };
    // The peer's table has the program's columns, collation and row identity.
    const QString rowsCsv = path("rows.csv");
    runChild(sqlite3,
             {QStringLiteral("-csv"), data,
              QStringLiteral("SELECT Row, %1 FROM Phone ORDER BY Row").arg(QLatin1String(PhoneColumns))},
             rowsCsv);
    const auto newPeerTable = [&] {
        psql(server,
             QStringLiteral("DROP TABLE IF EXISTS public.peer_phone; CREATE TABLE public.peer_phone (LIKE "
                            "phonebook.phone INCLUDING ALL)"));
    };
    printHeader("The directory on a PostgreSQL server");
    newServerDirectory();
    if (only.contains(QLatin1String("copy"))) {
        const Run peer = measure(runs, newPeerTable, [&] {
            return runChild(
                QStringLiteral("psql"),
                {server, QStringLiteral("-c"),
                 QStringLiteral("\\copy public.peer_phone (_rowid_, %1) FROM '%2' WITH (FORMAT csv)")
                     .arg(QLatin1String(PhoneColumns), rowsCsv)});
        });
        psql(server, QStringLiteral("DROP TABLE IF EXISTS public.peer_phone"));
        const Run program = measure(runs, newServerDirectory, [&] {
            return runChild(tool, {QStringLiteral("copy"), data, server});
        });
        printLine("copy FILE URI", program, "psql \\copy", peer, qPrintable(ratioGoal(program, peer)));
    }
    if (only.contains(QLatin1String("backup"))) {
        // The server holds the directory's contacts: filled as psql's \copy fills it
        // when the tool's copy was not measured, whatever the tool's copy costs.
        if (!only.contains(QLatin1String("copy"))) {
            const QString groupsCsv = path("groups.csv");
            runChild(
                sqlite3,
                {QStringLiteral("-csv"), data, QStringLiteral("SELECT Code, Name FROM Grp ORDER BY rowid")},
                groupsCsv);
            psql(server, QStringLiteral("\\copy phonebook.grp (code, name) FROM '%1' WITH (FORMAT csv)")
                             .arg(groupsCsv));
            psql(server, QStringLiteral("\\copy phonebook.phone (_rowid_, %1) FROM '%2' WITH (FORMAT csv)")
                             .arg(QLatin1String(PhoneColumns), rowsCsv));
        }
        const Run peer = measure(runs, removing(path("dump.sql")), [&] {
            return runChild(QStringLiteral("pg_dump"), {QStringLiteral("-n"), QStringLiteral("phonebook"),
                                                        QStringLiteral("-f"), path("dump.sql"), server});
        });
        const Run program = measure(runs, removing(path("backup.mdb")), [&] {
            return runChild(tool, {QStringLiteral("backup"), server, path("backup.mdb")});
        });
        printLine("backup URI OUT", program, "pg_dump", peer, qPrintable(ratioGoal(program, peer)));
    }
    return 0;
}
