/*
 * Drives the program's start-up through RunProgram while an event filter on the application
 * watches it: it records each value of the splash's progress bar together with which data and
 * report objects exist at that moment, notes when the main window is shown, and then runs a queued
 * callback that ends the program. Each test gets a fresh TestDatabase whose folder becomes the
 * current directory in init, and cleanup puts the previous directory back. The damage tests break
 * the store before start-up and expect status 1 with a single critical box.
 */
#include "app/Startup.h"
#include "data/UnitDM.h"
#include "mainwindow/Unit2.h"
#include "mainwindow/UnitMain.h"
#include "reports/UnitRepList.h"
#include "reports/UnitrepGroup.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestDatabase.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>
#include <memory>

// Start-up: the objects come into being in their order behind the splash,
// the main window comes up, and an unusable database ends the program with
// the error box and status 1.
class StartupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_store;
    QString m_previousFolder;
    // Each entry is a bar value followed by the names of the globals alive then, e.g. "6 DM
    // RepGroup".
    QStringList m_barSteps;
    bool m_mainWindowShown = false;
    // Run once from the event loop after the main window is shown; it is cleared on use, so a
    // second Show queues nothing.
    std::function<void()> m_whenLoopRuns;

    // Installed on qApp, so it sees the Show of every object in the program; it only looks and
    // always returns false, so no event is consumed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("FormMain")) {
            m_mainWindowShown = true;
            // Queued here, not before start-up: the splash lets queued calls
            // run while the window system maps it.
            if (m_whenLoopRuns)
                QTimer::singleShot(0, this, std::exchange(m_whenLoopRuns, nullptr));
        }
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("Form2")) {
            auto* bar = watched->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
            m_barSteps << QStringLiteral("shown at %1").arg(bar->value());
            // Connected when the splash is shown, so only values set after that are recorded;
            // RepList is named in preference to RepGroup when both exist.
            connect(bar, &QProgressBar::valueChanged, this, [this](int value) {
                m_barSteps << QStringLiteral("%1%2%3")
                                  .arg(value)
                                  .arg(DM ? " DM" : "")
                                  .arg(RepList    ? " RepList"
                                       : RepGroup ? " RepGroup"
                                                  : "");
            });
        }
        return false;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<TestDatabase>();
        // The store is made first because its folder becomes the current directory that start-up
        // runs in.
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_store->folder());
        m_barSteps.clear();
        m_mainWindowShown = false;
        qApp->installEventFilter(this);
    }

    void cleanup()
    {
        qApp->removeEventFilter(this);
        QDir::setCurrent(m_previousFolder);
        m_store.reset();
    }

    // Closing the main window from inside the loop is what lets RunProgram return its status.
    void normalStartShowsTheMainWindowAndEndsWithZero()
    {
        bool splashGoneWhenLoopRan = false;
        bool mainVisibleWhenLoopRan = false;
        m_whenLoopRuns = [&] {
            splashGoneWhenLoopRan = Form2 == nullptr;
            mainVisibleWhenLoopRan = FormMain && FormMain->isVisible();
            FormMain->Close();
        };
        QCOMPARE(RunProgram(), 0);
        QVERIFY(splashGoneWhenLoopRan);
        QVERIFY(mainVisibleWhenLoopRan);
        // The globals are checked for null after RunProgram, so every one of them must have been
        // destroyed and reset when the program ended.
        QVERIFY(!FormMain && !DM && !RepList); // all destroyed at the end
        // Step 1 comes before DM exists, DM exists from step 2, and RepGroup shows up only at the
        // last step.
        QCOMPARE(m_barSteps,
                 QStringList({"shown at 0", "1", "2 DM", "3 DM", "4 DM", "5 DM", "6 DM RepGroup"}));
    }

    // Each damage with what the box says about it on a file and on a server; an
    // empty text: that damage cannot happen to that store.
    void unusableDatabaseEndsStartUpWithOne_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("onFile");
        QTest::addColumn<QString>("onServer");
        QTest::newRow("no file") << "remove"
                                 << "پیدا نشد"
                                 << "";
        QTest::newRow("not a database") << "garbage"
                                        << "file is not a database"
                                        << "";
        QTest::newRow("empty file") << "empty"
                                    << "دفتر تلفنی ندارد: این پرونده هیچ جدولی ندارد"
                                    << "";
        QTest::newRow("server unreachable") << "uri host=/nonexistent"
                                            << ""
                                            << "connection to server on socket \"/nonexistent/";
        QTest::newRow("login refused") << "uri user=intruder"
                                       << ""
                                       << "role \"intruder\" does not exist";
        QTest::newRow("no Grp table") << "DROP TABLE Grp"
                                      << "TableGroup: no such table: Grp"
                                      << "TableGroup: relation \"grp\" does not exist";
        QTest::newRow("no Fax column") << "ALTER TABLE Phone DROP COLUMN Fax"
                                       << "TableSabt: Field 'Fax' not found"
                                       << "TableSabt: Field 'Fax' not found";
    }

    void unusableDatabaseEndsStartUpWithOne()
    {
        QFETCH(QString, damage);
        QFETCH(QString, onFile);
        QFETCH(QString, onServer);
        // Only the column for the store in use matters; an empty text means this damage cannot be
        // made for that store.
        const QString message = m_store->onServer() ? onServer : onFile;
        if (message.isEmpty())
            QSKIP("a damage the other store has");
        if (damage == QLatin1String("remove")) {
            QVERIFY(QFile::remove(m_store->path()));
        } else if (damage == QLatin1String("garbage")) {
            QFile file(m_store->path());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // 8192 bytes of '#' replace the file, so nothing in it can be read as a database.
            file.write(QByteArray(8192, '#'));
        } else if (damage == QLatin1String("empty")) {
            QFile file(m_store->path());
            // Opened with Truncate and nothing written, the file is left empty.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        } else if (damage.startsWith(QLatin1String("uri "))) {
            // The server's address as an office might mistype it.
            QUrl uri(m_store->path());
            QUrlQuery query(uri);
            // The setting follows "uri ": for "uri host=/nonexistent" the key is "host" and the
            // value is "/nonexistent", with everything after the first '=' kept as the value.
            const QString setting = damage.mid(4);
            const QString key = setting.section(u'=', 0, 0);
            const QString value = setting.section(u'=', 1);
            // The user goes into the URI's user name and not into its query.
            if (key == u"user") {
                uri.setUserName(value);
            } else {
                // The old item is removed first so the new value replaces it instead of being
                // added next to it.
                query.removeQueryItem(key);
                query.addQueryItem(key, value);
                uri.setQuery(query);
            }
            // The damaged address goes to the program through PHONEBOOK_DATABASE; the store itself
            // is not changed.
            qputenv("PHONEBOOK_DATABASE", uri.toString().toUtf8());
        } else {
            // Any other damage is an SQL statement run against the intact store.
            m_store->exec(damage);
        }
        const int boxesBefore = MessageBox::shownCount();
        // Answers the error box in advance so that start-up does not wait for the user.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QCOMPARE(RunProgram(), 1);
        QCOMPARE(MessageBox::shownCount(), boxesBefore + 1);
        QVERIFY2(MessageBox::lastText().contains(message), qPrintable(MessageBox::lastText()));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
        QVERIFY(!m_mainWindowShown);
        // The bar stops at 1, before DM exists, and the main window is never shown.
        QCOMPARE(m_barSteps, QStringList({"shown at 0", "1"}));
        QVERIFY(!FormMain && !DM && !Form2);
        // The start-up that failed must not create a file where one was removed, and must not
        // delete a file that it could not use.
        if (!m_store->onServer())
            QCOMPARE(QFile::exists(m_store->path()), damage != QLatin1String("remove"));
    }

    // Text rules older than the program's that this desk could not bring up to
    // date (a view of the office's own on Phone.Name stops it): the program starts,
    // says so once over the main window, and searches with them.
    void olderServerRulesAreToldOnceOverTheMainWindow()
    {
        if (!m_store->onServer())
            QSKIP("a file has no text rules of its own");
        // With no rows in textrules and a view that depends on Phone.Name, the server's rules stay
        // older than the program's.
        m_store->exec(QStringLiteral("DELETE FROM phonebook.textrules"));
        m_store->exec(QStringLiteral("CREATE VIEW phonebook.names AS SELECT name FROM phonebook.phone"));
        const int boxesBefore = MessageBox::shownCount();
        int boxesWhileRunning = 0;
        m_whenLoopRuns = [&] {
            // After the calls queued at start-up.
            QTimer::singleShot(0, FormMain, [&] {
                boxesWhileRunning = MessageBox::shownCount() - boxesBefore;
                FormMain->Close();
            });
        };
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QCOMPARE(RunProgram(), 0);
        // Exactly one box came up while the main window was running, and no other box came up
        // during start-up.
        QCOMPARE(boxesWhileRunning, 1);
        QCOMPARE(MessageBox::shownCount(), boxesBefore + 1);
        QVERIFY2(MessageBox::lastText().contains(QStringLiteral("قواعد جست‌وجوی سرور از قواعد این برنامه "
                                                                "قدیمی‌ترند")) &&
                     MessageBox::lastText().contains(QStringLiteral("phonebook-tool upgrade-server")),
                 qPrintable(MessageBox::lastText()));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Information);
        // The view is dropped by hand because the test's store does not remove it.
        m_store->exec(QStringLiteral("DROP VIEW phonebook.names"));
    }
};

PROGRAM_TEST_MAIN(StartupTest)
#include "tst_startup.moc"
