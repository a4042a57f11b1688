/*
 * Drives the program's main window and the windows it opens through the global forms. The function
 * keys, menu entries and labels open the entry window, the search window, the group window or the
 * display by group. OpenedFromMain is expected to be 1 after the entry window opens, 2 after the
 * search window, and 0 when the main window hides behind none. Further slots check error boxes
 * when the server drops, freezes or refuses connections, and these skip on a file store. The rest
 * cover the help line, the pressed label, and the layout of the status line and of the solar date
 * texts. init gives every slot a fresh TestProgram with one group and one contact and the main
 * window active, and cleanup destroys it.
 */
#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "groups/UnitGroup.h"
#include "mainwindow/UnitMain.h"
#include "search/SearchStatements.h"
#include "store/BidiText.h"
#include "store/QueryDataset.h"
#include "store/SolarDate.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "tests/support/VisualOrder.h"
#include "widgets/BitBtn.h"
#include "widgets/DBGrid.h"
#include "widgets/MessageBox.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <memory>

// The main window: its commands under labels, menu and function keys, the
// reach of those keys while it hides, the help line and the clock.
class MainWindowTest : public QObject
{
    Q_OBJECT

private:
    // Owns the running program; resetting it tears the program down, and the search string test
    // resets it to make the program connect anew.
    std::unique_ptr<TestProgram> m_program;

    static void press(Qt::Key key)
    {
        // Sends the key where a user's key would go: to a modal window when one runs, otherwise to
        // the active window.
        QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                            : QApplication::activeWindow();
        QVERIFY(target);
        QTest::keyClick(target, key);
    }

    // Activates the main window as well as showing it, so that press reaches it and not a window
    // left active by an earlier step.
    static void showMain()
    {
        FormMain->Show();
        QApplication::setActiveWindow(FormMain);
        QVERIFY(QTest::qWaitForWindowActive(FormMain));
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addContact(1, QStringLiteral("بهرام"));
        });
        showMain();
    }

    void cleanup() { m_program.reset(); }

    // F10 sits on N9, not on an N10; the loop compares each shortcut's text form.
    void menuOffersTheCommandsUnderFunctionKeys()
    {
        QCOMPARE(FormMain->windowTitle(), QStringLiteral("ذخيره شماره تلفن به صورت رايانه اي با امكان چاپ"));
        const QList<QPair<QAction*, QString>> commands = {{FormMain->N5, "F5"},
                                                          {FormMain->N6, "F6"},
                                                          {FormMain->N7, "F7"},
                                                          {FormMain->N8, "F8"},
                                                          {FormMain->N9, "F10"}};
        for (const auto& [action, key] : commands)
            QCOMPARE(action->shortcut().toString(), key);
        QCOMPARE(FormMain->N8->text(), QStringLiteral("نمايش تفکيک"));
        QCOMPARE(FormMain->MainMenu1->actions().first()->text(), QStringLiteral("عمليات"));
    }

    // The entry window opens for a new contact: only BitBtn4 shows, while BitBtn2 and BitBtn3 stay
    // hidden.
    void newContactCommandShowsTheEntryWindowAndHides()
    {
        press(Qt::Key_F5);
        QVERIFY(FSabt->isVisible());
        QVERIFY(!FormMain->isVisible());
        QCOMPARE(OpenedFromMain, 1);
        QVERIFY(!FSabt->BitBtn4->isHidden());
        QVERIFY(FSabt->BitBtn2->isHidden());
        QVERIFY(FSabt->BitBtn3->isHidden());
    }

    // F7 runs whatever statement QuerySearch holds; this one matches no contact, so the result
    // must be active with 0 rows and not carry the earlier result.
    void searchCommandRerunsTheLastSearchStatement()
    {
        DM->QuerySearch->SQL.Clear();
        DM->QuerySearch->SQL.Add(QStringLiteral("select * from phone where name = 'nobody'"));
        press(Qt::Key_F7);
        QVERIFY(FormSearch->isVisible());
        QVERIFY(!FormMain->isVisible());
        QCOMPARE(OpenedFromMain, 2);
        BrowseDriver::waitForSearchResult();
        QVERIFY(DM->QuerySearch->Active());
        QCOMPARE(DM->QuerySearch->RecordCount(), 0);
    }

    // The statement has an unbalanced quote, so it fails; exactly one box must appear, prefixed
    // with the dataset's name once, the search window must not open and OpenedFromMain stays 0.
    void failingSearchStatementStopsTheCommand()
    {
        DM->QuerySearch->SQL.Clear();
        DM->QuerySearch->SQL.Add(QStringLiteral("select * from phone where (name like '%'%')"));
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const int boxes = MessageBox::shownCount();
        press(Qt::Key_F7);
        QCOMPARE(MessageBox::shownCount(), boxes + 1);
        QVERIFY(MessageBox::lastText().startsWith(QStringLiteral("QuerySearch: ")));
        QCOMPARE(MessageBox::lastText().count(QStringLiteral("QuerySearch")), 1);
        QVERIFY(!FormSearch->isVisible());
        QVERIFY(FormMain->isVisible());
        QCOMPARE(OpenedFromMain, 0);
    }

    // The server restarted under the running program while a new contact was typed:
    // adding it meets the dropped connection and says so in the error box, the
    // typed contact stays in the window, and adding it again stores it once.
    void droppedServerConnectionGivesABoxAndLosesNothing()
    {
        if (!m_program->store().onServer())
            QSKIP("a file has no connection to drop");
        press(Qt::Key_F5);
        QTRY_COMPARE(EntryWindowDriver::focused(), FSabt->code);
        EntryWindowDriver::typeText(QStringLiteral("1"));
        FSabt->name->setFocus();
        EntryWindowDriver::typeText(QStringLiteral("سارا"));
        // Restarts the server between typing and adding, so the program's open connection is dead
        // when it is next used.
        QVERIFY(restartTestServer());

        BoxWatcher boxes;
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        // One box only, critical, and the typed code and name must still be in the window for a
        // second try.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(QStringLiteral("پیوند با سرور از دست رفت")),
                 qPrintable(boxes.texts[0]));
        QCOMPARE(boxes.icons[0], QMessageBox::Critical);
        QCOMPARE(FSabt->code->text(), QStringLiteral("1"));
        QCOMPARE(FSabt->name->text(), QStringLiteral("سارا"));

        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts[1], QStringLiteral(".اطلاعات ثبت شد "));
        // The test's own connection was dropped too: its first statement fails.
        m_program->store().rows(QStringLiteral("SELECT 1"));
        // Rows come back as "Code|Name" in row order: the contact from init, then the new one
        // stored once, not twice.
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Code, Name FROM Phone ORDER BY Row")),
                 QStringList({QStringLiteral("1|بهرام"), QStringLiteral("1|سارا")}));
    }

    // The server's processes stopped while a contact is typed: adding it gives the
    // error box within the time limit instead of a dead window, nothing is written,
    // and once the server runs again the next add stores the contact once.
    void frozenServerGivesABoxWithinTheLimitAndLosesNothing()
    {
        if (!m_program->store().onServer())
            QSKIP("a file has no server to stop");
        // The variable is read by the program for this test only, and the scope guard removes it
        // on any way out of the slot.
        qputenv("PHONEBOOK_SERVER_TIMEOUT", "2");
        const auto limit = qScopeGuard([] { qunsetenv("PHONEBOOK_SERVER_TIMEOUT"); });
        press(Qt::Key_F5);
        QTRY_COMPARE(EntryWindowDriver::focused(), FSabt->code);
        EntryWindowDriver::typeText(QStringLiteral("1"));
        FSabt->name->setFocus();
        EntryWindowDriver::typeText(QStringLiteral("سارا"));
        QVERIFY(freezeTestServer(true));
        // Unfreezes the server if a check fails early; it is dismissed at 873 once the server has
        // already been unfrozen by hand.
        auto resume = qScopeGuard([] { freezeTestServer(false); });

        BoxWatcher boxes;
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QElapsedTimer waited;
        waited.start();
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        // The click must return within ten seconds, so a frozen server yields the box instead of a
        // hang.
        QVERIFY2(waited.elapsed() < 10000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(QStringLiteral("سرور در ۷ ثانیه پاسخ نداد؛ چیزی نوشته نشد.")),
                 qPrintable(boxes.texts[0]));
        QCOMPARE(boxes.icons[0], QMessageBox::Critical);
        QCOMPARE(FSabt->name->text(), QStringLiteral("سارا"));

        QVERIFY(freezeTestServer(false));
        resume.dismiss();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts[1], QStringLiteral(".اطلاعات ثبت شد "));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Code, Name FROM Phone ORDER BY Row")),
                 QStringList({QStringLiteral("1|بهرام"), QStringLiteral("1|سارا")}));
    }

    // The server dropped the program's connection and then refuses new ones: the
    // search commands say the server's own reason each time, never an empty one.
    void refusedReconnectGivesTheServersReason()
    {
        if (!m_program->store().onServer())
            QSKIP("a file has no connection to refuse");
        TestDatabase& store = m_program->store();
        // The database name is only known at run time, so the ALTER runs through a DO block that
        // quotes it with format and %I; a limit of 0 refuses every new connection, and -1 lifts
        // the limit.
        const auto connectionLimit = [&store](const QString& limit) {
            store.exec(QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I CONNECTION LIMIT %1', "
                                      "current_database()); END $$")
                           .arg(limit));
        };
        connectionLimit(QStringLiteral("0"));
        // Lifts the limit on any way out of the slot, so a failing check cannot lock later tests
        // out of the database.
        const auto unlimited = qScopeGuard([&] { connectionLimit(QStringLiteral("-1")); });
        // Ends every other connection to this database, the program's among them, and expects at
        // least one to have been ended.
        QCOMPARE(
            store.rows(QStringLiteral("SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity "
                                      "WHERE datname = current_database() AND pid <> pg_backend_pid()")),
            QStringList{QStringLiteral("1")});

        // The first F7 meets the dead connection, while the later commands try to reconnect and
        // are refused by the limit of 0.
        const QList<QPair<Qt::Key, QString>> commands = {
            {Qt::Key_F7, QStringLiteral("QuerySearch: پیوند با سرور از دست رفت")},
            {Qt::Key_F7, QStringLiteral("QuerySearch: دوباره به سرور وصل نشد: ")},
            {Qt::Key_F8, QStringLiteral("QueryMaster: دوباره به سرور وصل نشد: ")}};
        // F8 meets the refusal twice, in the search window and in the display by group.
        BoxWatcher boxes;
        for (const auto& [key, start] : commands) {
            // Remembers how many boxes existed, so that only the boxes raised by this command are
            // checked.
            const qsizetype shown = boxes.texts.size();
            showMain();
            press(key);
            const QStringList texts = boxes.texts.mid(shown);
            QVERIFY2(!texts.isEmpty() && texts.last().startsWith(start), qPrintable(texts.join(u'\n')));
            // Every box of a reconnect attempt must carry the server's refusal text, never an
            // empty reason.
            for (const QString& text : texts) {
                if (start.contains(QStringLiteral("دوباره")))
                    QVERIFY2(text.contains(QStringLiteral("FATAL:  too many connections for database")),
                             qPrintable(text));
            }
        }
        // Lifts the limit before the final search so that it can connect and succeed; the guard
        // lifting it again at the end does no harm.
        connectionLimit(QStringLiteral("-1"));
        showMain();
        press(Qt::Key_F7);
        QVERIFY(FormSearch->isVisible());
        BrowseDriver::waitForSearchResult();
        QVERIFY(DM->QuerySearch->Active());
    }

    // A server whose database keeps the old string rule (a backslash escapes a quote)
    // runs the search for a typed backslash and quote as any other.
    void searchForABackslashAndQuoteWhateverTheServersStringRule()
    {
        if (!m_program->store().onServer())
            QSKIP("the rule is a server's setting");
        // An ALTER DATABASE setting only applies to connections opened afterwards, which is why
        // the program is rebuilt below.
        const auto stringRule = [this](const QString& setting) {
            m_program->store().exec(
                QStringLiteral(
                    "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I %1', current_database()); END $$")
                    .arg(setting));
        };
        stringRule(QStringLiteral("SET standard_conforming_strings = off"));
        const auto restore =
            qScopeGuard([&] { stringRule(QStringLiteral("RESET standard_conforming_strings")); });
        // The program connects again, and meets the setting.
        m_program.reset();
        init();
        DM->QuerySearch->SQL.Clear();
        // Builds the search statement lines for the typed text a\' with its backslash and quote.
        for (const QString& line : SearchStatements::byName(QStringLiteral("a\\'")))
            DM->QuerySearch->SQL.Add(line);
        const int shown = MessageBox::shownCount();
        press(Qt::Key_F7);
        QVERIFY(FormSearch->isVisible());
        BrowseDriver::waitForSearchResult();
        // No box may appear, and the statement must run and find no contact.
        QCOMPARE(MessageBox::shownCount(), shown);
        QVERIFY(DM->QuerySearch->Active());
        QCOMPARE(DM->QuerySearch->RecordCount(), 0);
    }

    void groupsCommandRunsTheGroupWindowModally()
    {
        bool ran = false;
        // The callback runs inside the next modal run and receives its window; ran proves that the
        // run happened at all.
        duringNextModalRun(
            [](QWidget* modal) {
                QCOMPARE(modal, static_cast<QWidget*>(FormGroup));
                QVERIFY(FormMain->isVisible());
            },
            &ran);
        press(Qt::Key_F6);
        QVERIFY(ran);
        // Once the modal run returns, the group window has been closed.
        QVERIFY(!FormGroup->isVisible());
    }

    // F8 first shows the search window, then the menu runs the display by
    // group modally in front of it.
    void f8ShowsSearchThenDisplayByGroup()
    {
        bool ran = false;
        duringNextModalRun(
            [](QWidget* modal) {
                QCOMPARE(modal, static_cast<QWidget*>(Form1));
                QVERIFY(FormSearch->isVisible());
                QVERIFY(DM->QueryMaster->Active());
                // The detail rows follow the first group, so they show the only contact that init
                // stored.
                QCOMPARE(DM->QueryDetail->FieldByName(QStringLiteral("Name")).AsString(),
                         QStringLiteral("بهرام"));
            },
            &ran);
        press(Qt::Key_F8);
        QVERIFY(ran);
        QVERIFY(FormMain->isVisible());
        QVERIFY(FormSearch->isVisible());
        // The display by group does not hide the main window, so OpenedFromMain stays 0.
        QCOMPARE(OpenedFromMain, 0);
    }

    void keysReachTheHiddenMainWindow()
    {
        // The main window hides behind the search window, yet its function keys must still work
        // from there.
        press(Qt::Key_F7); // search window in front, main window hidden
        QVERIFY(!FormMain->isVisible());
        QApplication::setActiveWindow(FormSearch);
        QVERIFY(QTest::qWaitForWindowActive(FormSearch));
        press(Qt::Key_F5);
        QVERIFY(FSabt->isVisible());
        QCOMPARE(OpenedFromMain, 1);

        // F8 from a window the main window hides behind: both steps.
        QApplication::setActiveWindow(FSabt);
        QVERIFY(QTest::qWaitForWindowActive(FSabt));
        bool ran = false;
        duringNextModalRun([](QWidget* modal) { QCOMPARE(modal, static_cast<QWidget*>(Form1)); }, &ran);
        press(Qt::Key_F8);
        QVERIFY(ran);

        // F10 ends the program from there too.
        QApplication::setActiveWindow(FSabt);
        QVERIFY(QTest::qWaitForWindowActive(FSabt));
        // F10 is queued to run inside exec. exec must return 0 from the program's own quit, while
        // the 5 second timer exits with 99 only if F10 fails to end the loop.
        QTimer::singleShot(0, [] { press(Qt::Key_F10); });
        QTimer::singleShot(5000, [] { QApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 0);
    }

    // The entry window brings the main window back only when the main window
    // last hid behind it.
    void openedFromMainFollowsTheLastWindowOpened()
    {
        press(Qt::Key_F5);
        QApplication::setActiveWindow(FSabt);
        QVERIFY(QTest::qWaitForWindowActive(FSabt));
        // Opening the search window from the entry window makes it the window the main window
        // hides behind, so the count moves to 2.
        press(Qt::Key_F7); // the search window comes in front of the entry window
        QVERIFY(FormSearch->isVisible());
        QCOMPARE(OpenedFromMain, 2);
        QApplication::setActiveWindow(FSabt);
        QVERIFY(QTest::qWaitForWindowActive(FSabt));
        // With OpenedFromMain at 2, leaving the entry window must not bring the main window back.
        QTest::keyClick(FSabt, Qt::Key_Escape);
        QVERIFY(!FSabt->isVisible());
        QVERIFY(!FormMain->isVisible());

        QApplication::setActiveWindow(FormSearch);
        QVERIFY(QTest::qWaitForWindowActive(FormSearch));
        press(Qt::Key_F5); // from the search window
        QCOMPARE(OpenedFromMain, 1);
        QApplication::setActiveWindow(FSabt);
        QVERIFY(QTest::qWaitForWindowActive(FSabt));
        QTest::keyClick(FSabt, Qt::Key_Escape);
        // Opened from the search window, the entry window sets the count back to 1, and leaving it
        // shows the main window again without closing the search window.
        QVERIFY(FormMain->isVisible());
        QVERIFY(FormSearch->isVisible());
    }

    // Right and middle clicks on each label are checked, while only Label4 takes a left click,
    // which opens the entry window.
    void onlyTheLeftButtonClicksALabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("button");
        for (const char* label : {"Label3", "Label4", "Label5", "Label6"}) {
            QTest::addRow("%s, right button", label) << label << int(Qt::RightButton);
            QTest::addRow("%s, middle button", label) << label << int(Qt::MiddleButton);
        }
        QTest::newRow("Label4, left button") << "Label4" << int(Qt::LeftButton);
    }

    void onlyTheLeftButtonClicksALabel()
    {
        QFETCH(QString, label);
        QFETCH(int, button);
        bool modalRun = false;
        // Closes any modal form that a click opened, so the test cannot hang, and records that a
        // modal run happened.
        QTimer::singleShot(0, [&modalRun] {
            if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) {
                modalRun = true;
                form->Close();
            }
        });
        QTest::mouseClick(FormMain->findChild<QLabel*>(label), Qt::MouseButton(button));
        QCoreApplication::processEvents();
        // Only the left click must open the entry window and hide the main window; other buttons
        // change nothing.
        const bool clicked = button == Qt::LeftButton;
        QVERIFY(!modalRun);
        QCOMPARE(FSabt->isVisible(), clicked);
        QVERIFY(!FormSearch->isVisible());
        QCOMPARE(FormMain->isVisible(), !clicked);
    }

    // Closed from its title bar or the taskbar while the main window hides behind it,
    // a window is left as with its back button, and the program goes on.
    void closingAWindowFromOutsideKeepsTheProgramRunning_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("window");
        QTest::newRow("entry window, new contact") << int(Qt::Key_F5) << "FSabt";
        QTest::newRow("search window") << int(Qt::Key_F7) << "FormSearch";
    }

    void closingAWindowFromOutsideKeepsTheProgramRunning()
    {
        QFETCH(int, command);
        QFETCH(QString, window);
        press(Qt::Key(command));
        Form* shown =
            window == QLatin1String("FSabt") ? static_cast<Form*>(FSabt) : static_cast<Form*>(FormSearch);
        QVERIFY(shown->isVisible());
        QVERIFY(!FormMain->isVisible());
        if (shown == FSabt)
            FSabt->name->setText(QStringLiteral("نیمه‌کاره"));

        // The close event goes to the window handle, as it does from a title bar. The exit with 7
        // is queued behind it, so a quit queued by the close itself would run first and change
        // exec's result, and 99 ends a hang.
        QTimer::singleShot(0, [shown] {
            QCloseEvent close;
            QCoreApplication::sendEvent(shown->windowHandle(), &close);
            // A program ending on the close has its quit queued by now.
            QTimer::singleShot(0, [] { QApplication::exit(7); });
        });
        QTimer::singleShot(5000, [] { QApplication::exit(99); });
        QCOMPARE(QApplication::exec(), 7);
        QVERIFY(!shown->isVisible());
        QVERIFY(FormMain->isVisible());
        // The half-typed name is cleared, as the back button clears it.
        QCOMPARE(FSabt->name->text(), QString());
    }

    void closingTheEntryWindowFromOutsideEndsItsModalRunLikeBack()
    {
        press(Qt::Key_F7);
        QApplication::setActiveWindow(FormSearch);
        QVERIFY(QTest::qWaitForWindowActive(FormSearch));
        BoxWatcher boxes;
        bool ran = false;
        // Runs inside the modal run that the Delete key starts, while the entry window is the
        // active modal widget.
        QTimer::singleShot(0, [&ran] {
            ran = QApplication::activeModalWidget() == FSabt;
            QCloseEvent close;
            QCoreApplication::sendEvent(FSabt->windowHandle(), &close);
        });
        QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Delete);
        QVERIFY(ran);
        QVERIFY(!FSabt->isVisible());
        // Closing from outside ends the modal run with mrCancel, skipping the delete question that
        // the window's Escape would ask.
        QCOMPARE(FSabt->ModalResult(), int(Form::mrCancel));
        // Not the delete question that Escape would ask: nothing asked, nothing deleted.
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Phone")), QStringList{"بهرام"});
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(FormSearch->isVisible());
        QVERIFY(!FormMain->isVisible());
    }

    void keysDoNothingDuringAModalRun()
    {
        bool ran = false;
        duringNextModalRun(
            [](QWidget*) {
                // During the group window's modal run, none of these keys may open a window or
                // change OpenedFromMain.
                press(Qt::Key_F5);
                press(Qt::Key_F7);
                press(Qt::Key_F8);
                QVERIFY(!FSabt->isVisible());
                QVERIFY(!FormSearch->isVisible());
                QCOMPARE(OpenedFromMain, 0);
            },
            &ran);
        press(Qt::Key_F6);
        QVERIFY(ran);
    }

    void helpLineFollowsTheMouse()
    {
        // Hovering a label writes its help into Label1 and gives Label4 the "jadid" font on a grey
        // background; leaving it for Label1 restores "zar" on dark red.
        QTest::mouseMove(FormMain->Label4, QPoint(10, 10));
        QCOMPARE(FormMain->Label1->text(), QStringLiteral("ثبت تلفن و مشخصات افراد  (اضافه شدن به اطلاعات)"));
        QCOMPARE(FormMain->Label4->font().family(), QStringLiteral("jadid"));
        QCOMPARE(FormMain->Label4->palette().color(QPalette::Window), QColor(192, 192, 192));

        QTest::mouseMove(FormMain->Label1, QPoint(20, 20));
        QCOMPARE(FormMain->Label4->font().family(), QStringLiteral("zar"));
        QCOMPARE(FormMain->Label4->palette().color(QPalette::Window), QColor(128, 0, 0));
        QTest::mouseMove(FormMain->StatusBar1, QPoint(20, 10));
        QCOMPARE(FormMain->Label1->text(), QStringLiteral("ثبت تلفن و مشخصات افراد  (اضافه شدن به اطلاعات)"));

        QTest::mouseMove(FormMain->Label3, QPoint(5, 5));
        QCOMPARE(FormMain->Label1->text(), QStringLiteral("نمايش و ويرايش و اضافه كردن به گروه ها"));
        // The panel and the margin lie outside every label, so the help line is cleared there.
        QTest::mouseMove(FormMain->Panel2, QPoint(300, 40)); // the panel between the labels
        QCOMPARE(FormMain->Label1->text(), QString());

        QTest::mouseMove(FormMain->Label6, QPoint(5, 5));
        QCOMPARE(FormMain->Label1->text(), QStringLiteral("نمايش اطلاعات به صورت تفكيك"));
        QTest::mouseMove(FormMain->Client, QPoint(4, 106)); // the black margin
        QCOMPARE(FormMain->Label1->text(), QString());
    }

    void label5ShrinksWhilePressedUntilTheMouseMoves()
    {
        // A press shrinks the label to 10 points, and it grows back to 14 only on the next mouse
        // move, even after a release outside the label.
        QTest::mousePress(FormMain->Label5, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(FormMain->Label5->font().pointSize(), 10);
        // Releasing off the label: no click, still small.
        QTest::mouseRelease(FormMain->Label5, Qt::LeftButton, {}, QPoint(-50, 10));
        QCOMPARE(FormMain->Label5->font().pointSize(), 10);
        QTest::mouseMove(FormMain->Label5, QPoint(12, 12));
        QCOMPARE(FormMain->Label5->font().pointSize(), 14);
    }

    // The status line read back as it is laid out: the time in Persian digits and no time
    // zone, the Gregorian date as the desk's locale writes it, each part where a reader of
    // the right-to-left line expects it and reading as written. Run under the C locale and,
    // as tst_mainwindow_fa_IR, under fa_IR.
    void statusLineReadsAsWritten()
    {
        // Empty until the clock's first tick; QTRY_VERIFY then waits for that tick.
        QCOMPARE(FormMain->StatusPanel->text(), QString()); // before the first tick
        QTRY_VERIFY(!FormMain->StatusPanel->text().isEmpty());
        const QString shown = FormMain->StatusPanel->text();
        // All the offsets below index this text without direction marks, not the shown text.
        const QString plain = BidiText::withoutDirectionMarks(shown);
        QString first, second;
        // Fills first with the solar date and second with the weekday, both allowed up to 255
        // characters.
        date_shamsi(first, 255, second, 255);

        // The captions in the order they are written; the last one, spaces only, separates the
        // weekday from the solar date.
        const QStringList captions{QStringLiteral("ساعت : "), QStringLiteral("     تاريخ ميلادي : "),
                                   QStringLiteral("      تاريخ شمسي : "), QStringLiteral("    ")};
        // The plain text cut at the captions: time, Gregorian date, weekday, solar date.
        QList<std::pair<qsizetype, qsizetype>> parts;
        qsizetype at = 0;
        // Each caption found ends the part before it, and the part after it runs to the end until
        // the next caption is found. If plain is caption0 + "T" + caption1 + "D" + ..., part 0 is
        // "T" and part 1 is "D".
        for (const QString& caption : captions) {
            const qsizetype found = plain.indexOf(caption, at);
            QVERIFY2(found >= 0, qPrintable(plain));
            if (!parts.isEmpty())
                parts.last().second = found;
            at = found + caption.size();
            parts.append({at, plain.size()});
        }
        QVERIFY2(plain.startsWith(captions[0]), qPrintable(plain));
        auto part = [&](int i) { return plain.mid(parts[i].first, parts[i].second - parts[i].first); };

        const QString time = part(0);
        // Only the time may follow its caption: one or two Persian digits for the hour, two each
        // for minutes and seconds, and no zone.
        QVERIFY2(QRegularExpression(QStringLiteral("^[۰-۹]{1,2}:[۰-۹]{2}:[۰-۹]{2}$")).match(time).hasMatch(),
                 qPrintable(time));
        const QString date = part(1);
        QCOMPARE(date, QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
        // Under the C locale the short format must also match this explicit pattern.
        if (QLocale::system().language() == QLocale::C)
            QCOMPARE(date, QDate::currentDate().toString(QStringLiteral("d MMM yyyy")));
        QCOMPARE(part(2), second);
        QCOMPARE(part(3), first);

        // Where each visible character of the plain text stands in the laid-out line.
        const QList<VisualOrder::Span> spans =
            VisualOrder::characterSpans(shown, FormMain->StatusPanel->font(), Qt::RightToLeft);
        QList<VisualOrder::Span> placed;
        // Dropping the spans of direction marks makes placed line up index by index with plain,
        // which the size check then confirms.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (!BidiText::isDirectionMark(shown[i]))
                placed << spans[i];
        }
        QCOMPARE(placed.size(), plain.size());
        auto extent = [&](qsizetype from, qsizetype to) {
            // Starts with inverted bounds, so the first character's span replaces both of them.
            VisualOrder::Span whole{1e9, -1e9};
            for (qsizetype i = from; i < to; ++i) {
                whole.left = qMin(whole.left, placed[i].left);
                whole.right = qMax(whole.right, placed[i].right);
            }
            return whole;
        };
        auto centres = [&](qsizetype from, qsizetype to) {
            QList<qreal> result;
            for (qsizetype i = from; i < to; ++i)
                result << (placed[i].left + placed[i].right) / 2;
            return result;
        };
        // The parts stand one after the other from right to left, none inside another.
        for (int i = 1; i < parts.size(); ++i) {
            // Each part must lie wholly left of the part written before it, with half a pixel of
            // slack for rounding.
            QVERIFY2(extent(parts[i].first, parts[i].second).right <=
                         extent(parts[i - 1].first, parts[i - 1].second).left + 0.5,
                     qPrintable(plain));
        }
        // The time and a left-to-right date read from left to right as written.
        QVERIFY2(VisualOrder::risesStrictly(centres(parts[0].first, parts[0].second)), qPrintable(time));
        // The Gregorian date is checked for left-to-right reading only when the locale itself
        // writes left to right.
        if (QLocale::system().textDirection() == Qt::LeftToRight) {
            QVERIFY2(VisualOrder::risesStrictly(centres(parts[1].first, parts[1].second)),
                     qPrintable(VisualOrder::describe(centres(parts[1].first, parts[1].second))));
        }
        // The solar date's day, month and year from right to left.
        const QStringList words = first.split(u' ');
        QCOMPARE(words.size(), 3);
        // Starts far to the right so the first word always passes. Each later word's centre must
        // lie further left, putting the day rightmost, then the month, then the year.
        qreal previousCentre = 1e9;
        qsizetype wordStart = parts[3].first;
        for (const QString& word : words) {
            const VisualOrder::Span span = extent(wordStart, wordStart + word.size());
            const qreal centre = (span.left + span.right) / 2;
            QVERIFY2(centre < previousCentre, qPrintable(first));
            previousCentre = centre;
            // The 1 steps over the single space between words in plain.
            wordStart += word.size() + 1;
        }
    }

    // The rows cover a leap year's last day, the year's first day and the end of a 31-day month,
    // each with its solar date and weekday.
    void solarDateTexts_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("today of this work") << QDate(2026, 12, 11) << "۲۰ آذر ۱۴۰۵"
                                            << "جمعه";
        QTest::newRow("last day of a leap year") << QDate(2025, 3, 20) << "۳۰ اسفند ۱۴۰۳"
                                                 << "پنجشنبه";
        QTest::newRow("new year") << QDate(2025, 3, 21) << "۱ فروردین ۱۴۰۴"
                                  << "جمعه";
        QTest::newRow("end of a 31-day month") << QDate(2026, 9, 22) << "۳۱ شهریور ۱۴۰۵"
                                               << "سه‌شنبه";
    }

    void solarDateTexts()
    {
        QFETCH(QDate, day);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QString a, b;
        date_shamsi(day, a, 255, b, 255);
        QCOMPARE(a, first);
        QCOMPARE(b, second);
        // Limits of 2 and 1 cut the texts to that many characters, matching left(2) and left(1) of
        // the full texts.
        date_shamsi(day, a, 2, b, 1);
        QCOMPARE(a, first.left(2));
        QCOMPARE(b, second.left(1));
    }
};

PROGRAM_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
