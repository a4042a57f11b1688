#include "tools/CreateDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

struct Run
{
    int status = -1;
    QString output;
};

Run tool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// Starts the command and kills it with SIGKILL `delayMs` after it started.
void killedAfter(const QStringList& arguments, int delayMs)
{
    QProcess process;
    process.start(QStringLiteral(PHONEBOOK_TOOL), arguments);
    QVERIFY(process.waitForStarted());
    QThread::msleep(delayMs);
    process.kill();
    QVERIFY(process.waitForFinished());
}

// How long the command takes uninterrupted, in milliseconds; the kills fall
// inside that time. The run's own output is left in a folder of its own.
int durationOf(const QStringList& arguments)
{
    QElapsedTimer timer;
    timer.start();
    tool(arguments);
    return int(std::max<qint64>(timer.elapsed(), 10));
}

QStringList hiddenFiles(const QString& folder)
{
    return QDir(folder).entryList(QStringList{QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// Leftovers are removed only once no run could still be making them.
void waitUntilLeftoversAreOld()
{
    QThread::msleep(2100);
}

constexpr int Kills = 8;

} // namespace

// The companion command killed at any moment of making a new directory or a
// backup: nothing half-made under the real name, the next run succeeds, and
// the hidden temporaries a killed run left are cleared by the next run.
class InterruptedRunsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_source; // a directory of many contacts, so that each run takes a while

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("source")));
        m_source = CreateDatabase::create(m_dir.filePath(QStringLiteral("source")), {true, 12, 100000, 1});
    }

    void killedCreationLeavesNothingInTheWay_data()
    {
        QTest::addColumn<QStringList>("arguments"); // FOLDER and SOURCE stand for their paths
        QTest::addColumn<QString>("contacts");
        QTest::newRow("create --demo")
            << QStringList{"create", "--demo", "--contacts", "60000", "FOLDER"} << QStringLiteral("60000");
        QTest::newRow("copy FILE FOLDER")
            << QStringList{"copy", "SOURCE", "FOLDER"} << QStringLiteral("100000");
    }

    void killedCreationLeavesNothingInTheWay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, contacts);
        const auto argumentsFor = [&](const QString& folder) {
            QStringList given = arguments;
            given.replaceInStrings(QStringLiteral("FOLDER"), folder);
            given.replaceInStrings(QStringLiteral("SOURCE"), m_source);
            return given;
        };
        const QString timed = m_dir.filePath(QStringLiteral("timed-") + QTest::currentDataTag());
        QVERIFY(QDir().mkpath(timed));
        const int duration = durationOf(argumentsFor(timed));

        int leftBehind = 0;
        QStringList folders;
        for (int kill = 0; kill < Kills; ++kill) {
            const QString folder =
                m_dir.filePath(QStringLiteral("%1-%2").arg(QTest::currentDataTag()).arg(kill));
            QVERIFY(QDir().mkpath(folder));
            folders << folder;
            killedAfter(argumentsFor(folder), duration * kill / Kills);
            const QString database = QDir(folder).filePath(QStringLiteral("dbphone.mdb"));
            leftBehind += hiddenFiles(folder).isEmpty() ? 0 : 1;
            if (QFile::exists(database)) {
                // Killed after it was complete: it is whole.
                const Run check = tool({QStringLiteral("check"), database});
                QVERIFY2(check.status == 0, qPrintable(check.output));
                QVERIFY2(check.output.contains(
                             QStringLiteral("Table Phone: columns as expected, %1 rows.").arg(contacts)),
                         qPrintable(check.output));
                continue;
            }
            QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
            const Run retry = tool(argumentsFor(folder));
            QVERIFY2(retry.status == 0, qPrintable(retry.output));
            const Run check = tool({QStringLiteral("check"), database});
            QVERIFY2(check.status == 0, qPrintable(check.output));
            QVERIFY2(check.output.contains(
                         QStringLiteral("Table Phone: columns as expected, %1 rows.").arg(contacts)),
                     qPrintable(check.output));
        }
        QVERIFY2(leftBehind > 0, qPrintable(QStringLiteral("no kill fell while the new directory was being "
                                                           "made in its %1 ms")
                                                .arg(duration)));

        // The next run in each folder clears what a killed one left, though it finds
        // the directory there and makes none.
        waitUntilLeftoversAreOld();
        for (const QString& folder : std::as_const(folders)) {
            const Run again = tool(argumentsFor(folder));
            QCOMPARE(again.status, 1);
            QVERIFY2(again.output.contains(QStringLiteral("already exists")), qPrintable(again.output));
            QCOMPARE(hiddenFiles(folder), QStringList());
        }
    }

    // The original file sample has no contact tables: a killed import and its retry
    // leave the folder as they found it, and the retry names what the file lacks.
    void killedImportOfAnOriginalFileLeavesNothing()
    {
        const QString folder = m_dir.filePath(QStringLiteral("import-mdb"));
        QVERIFY(QDir().mkpath(folder));
        const QStringList arguments{QStringLiteral("import-mdb"), QStringLiteral(JET4_SAMPLE), folder};
        const int duration = durationOf(arguments);
        for (int kill = 0; kill < Kills; ++kill) {
            killedAfter(arguments, duration * kill / Kills);
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
            const Run retry = tool(arguments);
            QCOMPARE(retry.status, 1);
            QVERIFY2(retry.output.contains(QStringLiteral("the file has no table Grp.")),
                     qPrintable(retry.output));
        }
    }

    void killedBackupsAreClearedByTheNext()
    {
        const QString folder = m_dir.filePath(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(folder));
        const auto target = [&](int kill) {
            return QDir(folder).filePath(QStringLiteral("copy-%1.mdb").arg(kill));
        };
        const int duration = durationOf({QStringLiteral("backup"), m_source, target(-1)});

        int leftBehind = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            const QStringList before = hiddenFiles(folder);
            killedAfter({QStringLiteral("backup"), m_source, target(kill)}, duration * kill / Kills);
            leftBehind += hiddenFiles(folder).size() > before.size() ? 1 : 0;
            if (!QFile::exists(target(kill))) {
                const Run retry = tool({QStringLiteral("backup"), m_source, target(kill)});
                QVERIFY2(retry.status == 0, qPrintable(retry.output));
            }
            const Run check = tool({QStringLiteral("check"), target(kill)});
            QVERIFY2(check.status == 0, qPrintable(check.output));
            QVERIFY2(check.output.contains(QStringLiteral("Table Phone: columns as expected, 100000 rows.")),
                     qPrintable(check.output));
        }
        QVERIFY2(
            leftBehind > 0,
            qPrintable(
                QStringLiteral("no kill fell while a backup was being written in its %1 ms").arg(duration)));

        waitUntilLeftoversAreOld();
        const Run next = tool({QStringLiteral("backup"), m_source, target(Kills)});
        QVERIFY2(next.status == 0, qPrintable(next.output));
        QCOMPARE(hiddenFiles(folder), QStringList());
    }
};

QTEST_GUILESS_MAIN(InterruptedRunsTest)
#include "tst_interruptedruns.moc"
