/*
 * Tests that deleting asks with the safe answer preselected and that Ctrl+Z brings deleted
 * contacts and groups back. The tests run against a store holding two groups and three contacts.
 * init gives each test a fresh TestProgram and a BoxWatcher, and the tests compare the watcher's
 * collected texts with the expected messages. The helpers drive the search window and the
 * display-by-group window the way a user would. Each reaction to a modal window or question is set
 * up before the key that opens it, because that key blocks until the window closes. Undo is tried
 * from each window's Ctrl+Z and from the main menu, across a restart, and when another writer has
 * taken the deleted row's place.
 */
#include "app/Startup.h"
#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/UnitMain.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/BitBtn.h"
#include "widgets/DBGrid.h"
#include "widgets/MessageBox.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <memory>

using namespace BrowseDriver;

namespace {

const QString Behram = QStringLiteral("بهرام");
const QString DeletedMessage = QStringLiteral(".حذف شد");
const QString NothingMessage = QStringLiteral("حذفی برای برگرداندن نیست.");
// Reads every column ordered by Row, so a restored contact compares equal only if its Row and each
// stored value come back unchanged.
const QString AllColumns = QStringLiteral(
    "SELECT Row, Code, Name, Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, "
    "Ad3 FROM Phone ORDER BY Row");
const QString Groups = QStringLiteral("SELECT Code, Name FROM Grp ORDER BY Code");

// Group 1 holds a full contact and one with a city alone, group 2 one contact.
void fillStore(TestDatabase& store)
{
    store.addGroup(1, QStringLiteral("خانواده"));
    store.addGroup(2, QStringLiteral("دوستان"));
    // Behram gets all eleven detail values and is the first contact by Row, so grid row 0 in the
    // search window is him.
    store.addContact(1, Behram,
                     {"221", "331", "441", "0912", QStringLiteral("تهران"), QStringLiteral("ایران خودرو"),
                      "021", "1234", QStringLiteral("خیابان آزادی"), QStringLiteral("کوچه 5"),
                      QStringLiteral("پلاک 7")});
    store.addContact(2, QStringLiteral("تینا"), {"555"});
    // Four empty values come first, so "شیراز" lands in the fifth detail place, the city, and the
    // contact has nothing else.
    store.addContact(1, QStringLiteral("پروین"), {{}, {}, {}, {}, QStringLiteral("شیراز")});
}

// Hands the next message box that really comes up to `answer`.
void answerNextShownBox(const std::function<void(QMessageBox*)>& answer)
{
    // The timer is parented to qApp so it outlives this call. It polls every 10 ms because the box
    // is shown inside a modal loop that blocks whatever code triggered it.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Waits until the modal widget is a message box that is also the active window; key clicks
        // sent to it earlier could miss it.
        if (!box || !box->isActiveWindow())
            return;
        // Stopped and scheduled for deletion before answer runs, so timeouts delivered inside the
        // box's own event loop cannot answer it twice. deleteLater is used because the timer is
        // still inside its own timeout slot.
        poll->stop();
        poll->deleteLater();
        answer(box);
    });
    poll->start(10);
}

// What a delete question looked like when it came up; it is answered with Escape.
struct ShownQuestion
{
    QString text;
    bool safeAnswerIsDefault = false;
    bool safeAnswerHasFocus = false;
};

void watchNextQuestion(ShownQuestion& shown)
{
    answerNextShownBox([&shown](QMessageBox* box) {
        // Questions may offer Yes/No or OK/Cancel; No is taken when present, Cancel otherwise, and
        // both checks below stay false if neither exists.
        QAbstractButton* safe =
            box->button(QMessageBox::No) ? box->button(QMessageBox::No) : box->button(QMessageBox::Cancel);
        shown.text = box->text();
        shown.safeAnswerIsDefault = safe && box->defaultButton() == safe;
        shown.safeAnswerHasFocus = safe && QApplication::focusWidget() == safe;
        // Escape presses the box's escape button, so the question ends without deleting anything.
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

void pressUndo(QWidget* widget)
{
    // Which widget receives the Ctrl+Z decides which window's handler acts on it.
    QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier);
}

// The search window listing every contact by Row, its grid on the contact of `row`.
void listAllInTheSearchWindow(int row)
{
    openSearchWindow();
    QTest::mouseClick(FormSearch->BitBtn4, Qt::LeftButton);
    // Focus goes to the grid before its current row is set, so later keys such as Delete reach the
    // grid.
    FormSearch->DBGrid1->setFocus();
    FormSearch->DBGrid1->setCurrentIndex(FormSearch->DBGrid1->model()->index(row, 0));
}

// Deletes the contact current in the search window as a user does: Delete in the
// grid, the entry window's delete button, Yes.
void deleteFromTheSearchWindow()
{
    // Queued first because the Delete key below opens FSabt modally and does not return until
    // FSabt has closed.
    duringModalRun(FSabt, [] {
        // The answer is set before the click, so the delete confirmation is answered Yes without a
        // visible box.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn3, Qt::LeftButton);
    });
    QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Delete);
}

} // namespace

// Deleting asks with the safe answer first, and «برگرداندن حذف» (Ctrl+Z) brings back
// the last deleted contacts and groups whole, also after a restart, or nothing when
// their place was taken meanwhile.
class DeletionUndoTest : public QObject
{
    Q_OBJECT

private:
    // Created fresh in init and dropped in cleanup, so no test sees another test's store.
    std::unique_ptr<TestProgram> m_program;
    // Collects the texts of the boxes shown; tests compare its texts list or clear it to ignore
    // earlier messages.
    std::unique_ptr<BoxWatcher> m_boxes;

    TestDatabase& store() { return m_program->store(); }

    // The program ends and starts again on the same store.
    void restart()
    {
        // Only the program objects are rebuilt and m_program keeps the same store, so just what
        // was written to the store survives. OpenedFromMain is set back to 0, its value at a fresh
        // start.
        DestroyProgramObjects();
        OpenedFromMain = 0;
        CreateProgramObjects();
        CloseSplash();
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>(fillStore);
        m_boxes = std::make_unique<BoxWatcher>();
    }

    void cleanup()
    {
        m_boxes.reset();
        m_program.reset();
    }

    // One row for each way a delete question can come up: two from the search window's entry
    // window, two from Ctrl+Delete in the display window.
    void deleteQuestionsHaveTheSafeAnswerFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("search window, delete button") << "delete button";
        QTest::newRow("search window, Escape in delete mode") << "escape";
        QTest::newRow("display by group, Ctrl+Delete on a contact") << "display contact";
        QTest::newRow("display by group, Ctrl+Delete on a group") << "display group";
    }

    void deleteQuestionsHaveTheSafeAnswerFirst()
    {
        QFETCH(QString, way);
        // The question is looked at and answered here, not by the watcher.
        m_boxes.reset();
        // The snapshot is taken before any action, so the end check proves the Escape answer left
        // every contact untouched.
        const QStringList contacts = store().rows(AllColumns);
        ShownQuestion shown;
        if (way.startsWith(QLatin1String("display"))) {
            inDisplayByGroup([&] {
                // DBGrid1 holds the contacts and DBGrid2 the groups; the current row of each is
                // the first one when the window opens.
                DBGrid* grid = way == QLatin1String("display contact") ? Form1->DBGrid1 : Form1->DBGrid2;
                grid->setFocus();
                // Armed before the key, because Ctrl+Delete brings up the question and blocks
                // until it is answered.
                watchNextQuestion(shown);
                QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            });
        } else {
            listAllInTheSearchWindow(0);
            duringModalRun(FSabt, [&] {
                watchNextQuestion(shown);
                // Either Escape in FSabt's code edit or a click on BitBtn3 must lead to the same
                // question.
                if (way == QLatin1String("escape"))
                    QTest::keyClick(FSabt->code, Qt::Key_Escape);
                else
                    QTest::mouseClick(FSabt->BitBtn3, Qt::LeftButton);
            });
            QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Delete);
        }
        // The text is filled only when a box was seen, so an empty text means no question came up
        // at all.
        QVERIFY(!shown.text.isEmpty());
        QVERIFY(shown.safeAnswerIsDefault);
        QVERIFY(shown.safeAnswerHasFocus);
        // Escape answered it: nothing is deleted, nothing kept to bring back.
        QCOMPARE(store().rows(AllColumns), contacts);
        QCOMPARE(store().rows(Groups).size(), 2);
    }

    // Deletes the contact in the first row, then the second group, restarts, and presses Ctrl+Z
    // three times: each press brings back the newest deletion still kept, and the third finds
    // nothing.
    void undoBringsBackTheLastDeletionsAcrossARestart()
    {
        const QStringList contacts = store().rows(AllColumns);
        const QStringList groups = store().rows(Groups);

        listAllInTheSearchWindow(0);
        deleteFromTheSearchWindow();
        QCOMPARE(m_boxes->texts, QStringList{DeletedMessage});
        // mid(1) drops the first snapshot row, Behram, who was current in grid row 0.
        QCOMPARE(store().rows(AllColumns), contacts.mid(1));
        FormSearch->BitBtn1->click();

        inDisplayByGroup([] {
            // Row 1 of the group grid is the second group, so only the first group should remain.
            selectGroupRow(1);
            Form1->DBGrid2->setFocus();
            MessageBox::setNextAnswer(QMessageBox::Ok);
            QTest::keyClick(Form1->DBGrid2, Qt::Key_Delete, Qt::ControlModifier);
        });
        QCOMPARE(store().rows(Groups), groups.mid(0, 1));

        restart();
        // Cleared so the checks that follow see only messages given after the restart.
        m_boxes->texts.clear();

        // The main window's Ctrl+Z: the group, deleted last.
        FormMain->Show();
        // The shortcut only reaches FormMain once it is the active window.
        QVERIFY(QTest::qWaitForWindowActive(FormMain));
        pressUndo(FormMain);
        QCOMPARE(m_boxes->texts, QStringList{QStringLiteral("۱ گروه برگردانده شد.")});
        QCOMPARE(store().rows(Groups), groups);

        // The search window's: the contact, with its Row and every value, listed again.
        listAllInTheSearchWindow(0);
        pressUndo(FormSearch->DBGrid1);
        QCOMPARE(m_boxes->texts.last(), QStringLiteral("۱ شخص برگردانده شد."));
        QCOMPARE(store().rows(AllColumns), contacts);
        // The list is refreshed asynchronously, so the test waits for it before the row count of 3
        // shows the restored contact listed again.
        waitForSearchResult();
        QCOMPARE(FormSearch->DBGrid1->model()->rowCount(), 3);
        FormSearch->BitBtn1->click();

        // The display window's: nothing is left to bring back.
        inDisplayByGroup([] { pressUndo(Form1->DBGrid1); });
        QCOMPARE(m_boxes->texts.last(), NothingMessage);
        // An empty DeletedRow table means both deletions were taken out of what is kept once they
        // came back.
        QCOMPARE(store().rows(QStringLiteral("SELECT count(*) FROM DeletedRow")), QStringList{"0"});
    }

    // In the search window's edits Ctrl+Z first takes back the typing.
    void typingIsTakenBackBeforeADeletion()
    {
        const QStringList contacts = store().rows(AllColumns);
        listAllInTheSearchWindow(0);
        deleteFromTheSearchWindow();
        // The deletion message is dropped so that only what the Ctrl+Z presses produce is
        // compared.
        m_boxes->texts.clear();

        FormSearch->ESearch->setFocus();
        QTest::keyClicks(FormSearch->ESearch, QStringLiteral("x"));
        // The first Ctrl+Z removes the typed x from the edit; no box appears and the deleted
        // contact stays deleted.
        pressUndo(FormSearch->ESearch);
        QCOMPARE(FormSearch->ESearch->text(), QString());
        QCOMPARE(m_boxes->texts, QStringList());
        QCOMPARE(store().rows(AllColumns), contacts.mid(1));

        // With no typing left to take back, the same key falls through to undoing the deletion.
        pressUndo(FormSearch->ESearch);
        QCOMPARE(m_boxes->texts, QStringList{QStringLiteral("۱ شخص برگردانده شد.")});
        QCOMPARE(store().rows(AllColumns), contacts);
    }

    // The main window's menu holds the command too.
    void undoIsInTheMainWindowsMenu()
    {
        FormMain->Show();
        QVERIFY(QTest::qWaitForWindowActive(FormMain));
        // The action is found by its object name, not by its text, so the text check below stays
        // meaningful.
        auto* command = FormMain->findChild<QAction*>(QStringLiteral("UndoDeletion"));
        QVERIFY(command);
        QCOMPARE(command->text(), QStringLiteral("برگرداندن حذف"));
        QVERIFY(FormMain->N2->actions().contains(command));
        command->trigger();
        // The fresh store has no deletion kept, so triggering the action gives only the
        // nothing-to-bring-back message.
        QCOMPARE(m_boxes->texts, QStringList{NothingMessage});
    }

    // group picks whether a group or a contact is deleted; message is the refusal naming the taken
    // Row 1 or group code 1.
    void nothingComesBackWhoseSpaceWasTaken_data()
    {
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("message");
        QTest::newRow("a contact's Row")
            << false
            << QStringLiteral("«بهرام» برگردانده نشد: شمارهٔ ردیف ۱ را اکنون شخص دیگری دارد. هیچ چیز "
                              "برگردانده نشد.");
        QTest::newRow("a group's code")
            << true
            << QStringLiteral("گروه «خانواده» برگردانده نشد: کد گروه ۱ را اکنون گروه دیگری دارد. هیچ "
                              "چیز برگردانده نشد.");
    }

    void nothingComesBackWhoseSpaceWasTaken()
    {
        QFETCH(bool, group);
        QFETCH(QString, message);
        const QStringList contacts = store().rows(AllColumns);
        const QStringList groups = store().rows(Groups);
        inDisplayByGroup([&] {
            // The first row of either grid is current, so the deletion removes Behram (Row 1) or
            // the first group (code 1).
            DBGrid* grid = group ? Form1->DBGrid2 : Form1->DBGrid1;
            grid->setFocus();
            MessageBox::setNextAnswer(QMessageBox::Ok);
            QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        });
        // Another writer takes the place meanwhile.
        const QString intruder =
            group ? QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (1, 'x')")
            : store().onServer()
                ? QStringLiteral(
                      "INSERT INTO Phone (_rowid_, Code, Name) OVERRIDING SYSTEM VALUE VALUES (1, 2, 'x')")
                : QStringLiteral("INSERT INTO Phone (Row, Code, Name) VALUES (1, 2, 'x')");
        // On the server the insert writes the _rowid_ column with OVERRIDING SYSTEM VALUE,
        // PostgreSQL's form for forcing a value into an identity column. In SQLite Row is given
        // directly. Either way the new row takes the deleted entry's place.
        store().exec(intruder);
        // Contacts and groups together, so any partial restore would make the later comparison
        // fail.
        const QStringList withIntruder = store().rows(AllColumns) + store().rows(Groups);

        inDisplayByGroup([] { pressUndo(Form1->DBGrid2); });
        // The refusal message is the only box shown.
        QCOMPARE(m_boxes->texts, QStringList{message});
        // The store is unchanged: a refused undo restores nothing, not even the parts that would
        // fit.
        QCOMPARE(store().rows(AllColumns) + store().rows(Groups), withIntruder);

        // Once the place is free again, the deletion comes back whole.
        store().exec(group ? QStringLiteral("DELETE FROM Grp WHERE Name = 'x'")
                           : QStringLiteral("DELETE FROM Phone WHERE Name = 'x'"));
        // The deletion was kept after the refusal, so this second Ctrl+Z can restore it in full.
        inDisplayByGroup([] { pressUndo(Form1->DBGrid2); });
        QCOMPARE(store().rows(AllColumns), contacts);
        QCOMPARE(store().rows(Groups), groups);
    }

private:
    static void selectGroupRow(int row)
    {
        Form1->DBGrid2->setCurrentIndex(Form1->DBGrid2->model()->index(row, 0));
    }
};

PROGRAM_TEST_MAIN(DeletionUndoTest)
#include "tst_deletionundo.moc"
