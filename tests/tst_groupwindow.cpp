/*
 * Tests the group window that the main window runs modally. It covers the next code shown on
 * opening, groups added with Enter in the name field, deleting the grid's current group after a
 * question, in-place edits in the grid, and errors from the store. Each test seeds a store through
 * TestProgram and calls runGroupWindow, whose callback runs inside the modal run with the controls
 * found by name. Boxes are answered ahead with MessageBox::setNextAnswer, or by the polling
 * helpers when a second box follows. Results are read back from the store with SQL.
 */
#include "data/UnitDM.h"
#include "groups/UnitGroup.h"
#include "store/DataSource.h" // DBGrid.h needs it complete
#include "store/TableDataset.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/DBGrid.h"
#include "widgets/Form.h"
#include "widgets/KeyboardLayout.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Every delete prompt ends with this question; for a group with members, a line with the member
// count comes before it.
const QString DeleteQuestion = QStringLiteral("آيا اطلاعات حذف شود ؟");
// Ordered by row id, so a group whose code was changed stays in its place and new groups come
// last.
const QString GroupsInFile = QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_");
const QString ContactsInFile = QStringLiteral("SELECT Code, Name FROM Phone ORDER BY Row");
// Column indices in the grid's model.
constexpr int CodeColumn = 0;
constexpr int NameColumn = 1;

// Types `text` key by key, as a Persian keyboard would (QTest::keyClicks only knows Latin-1).
void typeText(QWidget* widget, const QString& text)
{
    // The key code is the character's upper-case value, which matches Qt::Key for Latin letters;
    // the event's text carries the character itself, which is what a line edit inserts.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(character.toUpper().unicode()), QString(character),
                            Qt::NoModifier);
}

// The controls of the group window, found by name.
struct GroupWindow
{
    // Looked up in FormGroup when a GroupWindow is made, so it must be made while the window
    // exists; a name not found leaves a null pointer, which runGroupWindow checks.
    QLineEdit* cod = FormGroup->findChild<QLineEdit*>(QStringLiteral("cod"));
    QLineEdit* name = FormGroup->findChild<QLineEdit*>(QStringLiteral("name"));
    DBGrid* grid = FormGroup->findChild<DBGrid*>(QStringLiteral("DBGrid1"));
    QPushButton* back = FormGroup->findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    QPushButton* remove = FormGroup->findChild<QPushButton*>(QStringLiteral("BitBtn2"));

    // Clicks the centre of the cell's rectangle in the viewport, so the cell must be visible.
    void clickCell(int row, int column) const
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, column)).center());
    }
    // Gives the display text, so codes come back in Persian digits.
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    // Opens the editor of the grid's current cell, replaces its text and commits it with Enter.
    void typeIntoCurrentCell(const QString& text) const
    {
        // F2 opens the editor on the current cell and gives it focus; checking that it is not the
        // name edit shows focus really went into the grid. A failing QVERIFY returns only from
        // this helper.
        QTest::keyClick(grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor && editor != name);
        editor->selectAll();
        typeText(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Clicks into the name edit first so it has focus and its key handling runs; Return then adds
    // the group under the code shown.
    void addGroup(const QString& text) const
    {
        QTest::mouseClick(name, Qt::LeftButton);
        name->clear();
        typeText(name, text);
        QTest::keyClick(name, Qt::Key_Return);
    }
    // True while the window is shown and no modal result has been set, that is, while the run has
    // not been ended.
    bool stillRunning() const { return FormGroup->isVisible() && FormGroup->ModalResult() == Form::mrNone; }
};

// Runs the group window modally from the active main window, as the program
// does, with `interact` inside the run; the window is closed afterwards should
// it still be open.
void runGroupWindow(const std::function<void(GroupWindow&)>& interact)
{
    // The main window is shown and made active first, so the group window opens with an active
    // window behind it, as in the program.
    FormMain->Show();
    QVERIFY(QTest::qWaitForWindowActive(FormMain));
    // Queued before ShowModal so it runs inside the modal event loop; ShowModal does not return
    // until the window is closed.
    QTimer::singleShot(0, FormGroup, [&] {
        GroupWindow window;
        // The checks sit in a lambda called at once, so a failing QVERIFY or QCOMPARE returns only
        // from it and the close below still runs; without that close the run would never end.
        [&] {
            QVERIFY(window.cod && window.name && window.grid && window.back && window.remove);
            QTRY_VERIFY(FormGroup->isActiveWindow());
            interact(window);
        }();
        // Ends the run when interact left the window open, for example after Enter or a delete.
        if (FormGroup->isVisible() && FormGroup->ModalResult() == Form::mrNone)
            FormGroup->Close();
    });
    FormGroup->ShowModal();
}

// Hands the next message box that actually comes up to `answer`.
void answerNextShownBox(const std::function<void(QMessageBox*)>& answer)
{
    // Owned by qApp and polled every 10 ms, because the box's own event loop blocks the code that
    // opened it.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Waits until the box is the active window, so its default button and focus are settled
        // when answer reads them.
        if (!box || !box->isActiveWindow())
            return;
        // Stopped and deleted on the first box found, so it answers one box only.
        poll->stop();
        poll->deleteLater();
        answer(box);
    });
    poll->start(10);
}

// Clicks `button` on the next message box that actually comes up.
void clickOnNextShownBox(QMessageBox::StandardButton button)
{
    // Acts as soon as a modal box exists, without waiting for it to become active. Tests use it
    // for the error box that follows a question already answered through
    // MessageBox::setNextAnswer.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll->stop();
        poll->deleteLater();
        box->button(button)->click();
    });
    poll->start(10);
}

} // namespace

// The group window: the next code worked out on each opening, groups added
// with Enter, the grid's current group deleted after the question, in-place
// editing in the grid, and errors of the store shown without harm.
class GroupWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void nextCodeIsTheLargestCodePlusOne_data()
    {
        // Each row seeds groups with these codes in this order and names the code shown on
        // opening. For 3, 7, 5 the largest is 7, so 8 shows, whatever the order. 0 and -2 give 1,
        // and -5 and 1 give 2. A group with no code is passed over, so 4, none, 2 gives 5, and an
        // empty table gives 1.
        QTest::addColumn<QVariantList>("codes");
        QTest::addColumn<QString>("nextCode");
        QTest::newRow("empty table") << QVariantList{} << "۱";
        QTest::newRow("3 7 5") << QVariantList{3, 7, 5} << "۸";
        QTest::newRow("7 5 3") << QVariantList{7, 5, 3} << "۸";
        QTest::newRow("5 3 7") << QVariantList{5, 3, 7} << "۸";
        QTest::newRow("only 0 and below") << QVariantList{0, -2} << "۱";
        QTest::newRow("below zero then 1") << QVariantList{-5, 1} << "۲";
        QTest::newRow("a group without code") << QVariantList{4, QVariant(), 2} << "۵";
    }

    void nextCodeIsTheLargestCodePlusOne()
    {
        QFETCH(QVariantList, codes);
        QFETCH(QString, nextCode);
        TestProgram program([&](TestDatabase& store) {
            for (const QVariant& code : codes) {
                // addGroup takes an int, so a group without a code is inserted with plain SQL.
                if (code.isNull())
                    store.exec(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (NULL, 'x')"));
                else
                    store.addGroup(code.toInt(), QStringLiteral("گروه %1").arg(code.toInt()));
            }
        });
        runGroupWindow([&](GroupWindow& window) {
            QCOMPARE(window.cod->text(), nextCode);
            // The scan leaves the last group current in the grid.
            QCOMPARE(window.grid->model()->rowCount(), codes.size());
            // On an empty table there is no current row: the grid's row is -1, and RecNo gives -1,
            // which codes.size() - 1 also gives.
            QCOMPARE(window.grid->currentIndex().row(), codes.isEmpty() ? -1 : int(codes.size()) - 1);
            QCOMPARE(DM->TableGroup->RecNo(), int(codes.size()) - 1);
        });
    }

    void enterInNameAddsGroupsUnderCountingCodes()
    {
        TestProgram program;
        // Quotes, percent signs and format markers check that the name reaches the store exactly
        // as given.
        const QString exotic = QStringLiteral("O'Neil \"VIP\" 100% %s %1 😀 گروه");
        runGroupWindow([&](GroupWindow& window) {
            QCOMPARE(window.cod->text(), QStringLiteral("۱"));
            QCOMPARE(QApplication::focusWidget(), window.back); // first in tab order
            // Entering the name switches to the Persian keyboard; the code is left alone.
            QVERIFY(KeyboardLayout::isRightToLeftInput(window.name));
            QVERIFY(!KeyboardLayout::isRightToLeftInput(window.cod));

            // Adding writes the group at once, moves the shown code on by one, clears the name,
            // keeps focus in it and makes the new group current in the grid.
            window.addGroup(QStringLiteral("دوستان"));
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|دوستان"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۲"));
            QCOMPARE(window.name->text(), QString());
            QCOMPARE(QApplication::focusWidget(), window.name);
            QCOMPARE(window.grid->currentIndex().row(), 0);
            QCOMPARE(window.cell(0, CodeColumn), QStringLiteral("۱"));
            QCOMPARE(window.cell(0, NameColumn), QStringLiteral("دوستان"));

            QTest::keyClick(window.name, Qt::Key_Enter); // empty name, keypad Enter
            // An empty name is still added, under code 2.
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|دوستان", "2|"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۳"));

            window.name->setText(exotic);
            QTest::keyClick(window.name, Qt::Key_Return);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|دوستان", "2|", "3|" + exotic}));
            // The third group becomes current in the grid and the shown code moves to 4.
            QCOMPARE(window.grid->currentIndex().row(), 2);
            QCOMPARE(window.cell(2, NameColumn), exotic);
            QCOMPARE(window.cod->text(), QStringLiteral("۴"));
            QCOMPARE(QApplication::focusWidget(), window.name);
            QVERIFY(window.stillRunning());
        });
    }

    // Another program or desk added a group under the shown code after the window
    // read the table: the new group gets the next code that is free in the store.
    void aCodeTakenMeanwhileIsNotGivenTwice()
    {
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
        });
        runGroupWindow([&](GroupWindow& window) {
            // The window read the table and showed 3; the store then gets 3 and 4, so the add
            // takes 5, the next free code, and the shown code moves to 6.
            QCOMPARE(window.cod->text(), QStringLiteral("۳"));
            program.store().addGroup(3, QStringLiteral("وارده"));
            program.store().addGroup(4, QStringLiteral("همکاران"));
            window.addGroup(QStringLiteral("تازه"));
            QCOMPARE(program.store().rows(GroupsInFile),
                     QStringList({"1|خانواده", "2|دوستان", "3|وارده", "4|همکاران", "5|تازه"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۶"));
            // A code shown above the stored ones is kept, as the window counts on.
            program.store().exec(QStringLiteral("DELETE FROM Grp WHERE Code >= 3"));
            // Now the store's largest code is 2 and the shown 6 lies above it, so 6 is used and
            // the shown code becomes 7.
            window.addGroup(QStringLiteral("بعدی"));
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده", "2|دوستان", "6|بعدی"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۷"));
        });
    }

    // Two desks, each in its own group window opened on the same table, add groups
    // at the same time: every group gets a code of its own.
    void twoDesksAddingGroupsAtOnceGetCodesOfTheirOwn()
    {
        TestProgram program([](TestDatabase& store) { store.addGroup(1, QStringLiteral("خانواده")); });
        constexpr int EachDesk = 20;
        QProcess otherDesk;
        // The other desk runs as a child process in the store's folder; its arguments are how many
        // groups to add and the name they start with.
        otherDesk.setWorkingDirectory(program.store().folder());
        otherDesk.start(QStringLiteral(GROUP_DESK_CHILD),
                        {QString::number(EachDesk), QStringLiteral("دیگری")});
        // The child prints ready with its window open and starts adding when it reads go, so both
        // desks add at the same time on the same table.
        QVERIFY(otherDesk.waitForReadyRead(60000));
        QCOMPARE(otherDesk.readLine().trimmed(), QByteArray("ready"));
        runGroupWindow([&](GroupWindow& window) {
            // Both windows showed 2 before either added.
            QCOMPARE(window.cod->text(), QStringLiteral("۲"));
            otherDesk.write("go\n");
            for (int i = 1; i <= EachDesk; ++i)
                window.addGroup(QStringLiteral("اینجا%1").arg(i));
        });
        QVERIFY(otherDesk.waitForFinished(60000));
        // Beyond the ready line the child must print nothing and exit with 0.
        QCOMPARE(QString::fromUtf8(otherDesk.readAllStandardOutput()), QString());
        QCOMPARE(otherDesk.exitCode(), 0);
        // One seeded group plus 20 from each desk gives 41 rows, and 41 distinct codes means no
        // code was given twice.
        QCOMPARE(program.store().rows(QStringLiteral("SELECT count(*) FROM Grp")),
                 QStringList{QString::number(1 + 2 * EachDesk)});
        QCOMPARE(program.store().rows(QStringLiteral("SELECT count(DISTINCT Code) FROM Grp")),
                 QStringList{QString::number(1 + 2 * EachDesk)});
    }

    void deleteRemovesTheGridsCurrentGroupOnlyOnYes()
    {
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
            store.addGroup(3, QStringLiteral("همکاران"));
            store.addContact(2, QStringLiteral("علی"));
            store.addContact(3, QStringLiteral("رضا"));
        });
        // Contacts are read before the run, to show later that deleting a group leaves its members
        // in place.
        const QStringList contacts = program.store().rows(ContactsInFile);
        runGroupWindow([&](GroupWindow& window) {
            QCOMPARE(window.cod->text(), QStringLiteral("۴"));
            // Clicking the second row makes group 2 current in the table behind the grid.
            window.clickCell(1, NameColumn);
            QCOMPARE(DM->TableGroup->FieldValues(QStringLiteral("code")).toInt(), 2);

            // No and Cancel each show exactly one box, with the question icon, and delete nothing.
            for (const auto answer : {QMessageBox::No, QMessageBox::Cancel}) {
                const int boxes = MessageBox::shownCount();
                MessageBox::setNextAnswer(answer);
                QTest::mouseClick(window.remove, Qt::LeftButton);
                QCOMPARE(MessageBox::shownCount(), boxes + 1);
                // Before it, how many members the group has (see below).
                QVERIFY(MessageBox::lastText().endsWith(DeleteQuestion));
                QCOMPARE(MessageBox::lastIcon(), QMessageBox::Question);
                QCOMPARE(program.store().rows(GroupsInFile).size(), 3);
            }

            // Yes deletes only group 2; the grid has two rows left and the contacts are untouched.
            MessageBox::setNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(window.remove, Qt::LeftButton);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده", "3|همکاران"}));
            QCOMPARE(window.grid->model()->rowCount(), 2);
            QCOMPARE(program.store().rows(ContactsInFile), contacts);

            // The group with the largest code goes; the next code stays.
            QCOMPARE(window.cell(window.grid->currentIndex().row(), CodeColumn), QStringLiteral("۳"));
            // After that delete the current row holds group 3; deleting it leaves the shown code
            // at 4, which is worked out only on opening.
            MessageBox::setNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(window.remove, Qt::LeftButton);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۴"));
            QCOMPARE(program.store().rows(ContactsInFile), contacts);
            QVERIFY(window.stillRunning());
        });
        // A QCOMPARE inside the run returns only from the lambda, so a failure is caught here
        // before the second opening.
        if (QTest::currentTestFailed())
            return;
        // With only group 1 left, a new opening works the code out again: 1 plus one gives 2.
        runGroupWindow([](GroupWindow& window) { QCOMPARE(window.cod->text(), QStringLiteral("۲")); });
    }

    void deleteOnAnEmptyTableShowsTheErrorAndGoesOn()
    {
        TestProgram program;
        runGroupWindow([&](GroupWindow& window) {
            // Two boxes come up. The first is the question, answered Yes through setNextAnswer.
            // The second is the critical error for deleting on an empty table, closed with Ok by
            // the poll.
            const int boxes = MessageBox::shownCount();
            MessageBox::setNextAnswer(QMessageBox::Yes);
            clickOnNextShownBox(QMessageBox::Ok);
            QTest::mouseClick(window.remove, Qt::LeftButton);
            QCOMPARE(MessageBox::shownCount(), boxes + 2);
            QCOMPARE(MessageBox::lastText(),
                     QStringLiteral("TableGroup: Cannot perform this operation on an empty dataset"));
            QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
            // The error leaves the window running and able to add the first group under code 1.
            QVERIFY(window.stillRunning());

            window.addGroup(QStringLiteral("تازه"));
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|تازه"}));
        });
    }

    void escapeAndBackEndTheRunDeleteDoesNot_data()
    {
        // action picks what is done inside the window; ends says whether that alone ends the run
        // with a modal result.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ends");
        QTest::newRow("Escape in the name edit") << "escape name" << true;
        QTest::newRow("Escape in the grid") << "escape grid" << true;
        QTest::newRow("back button clicked") << "click back" << true;
        QTest::newRow("back button by Space") << "space back" << true;
        QTest::newRow("delete button answered Yes") << "click delete" << false;
        QTest::newRow("Enter in the name edit") << "enter name" << false;
    }

    void escapeAndBackEndTheRunDeleteDoesNot()
    {
        QFETCH(QString, action);
        QFETCH(bool, ends);
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
        });
        // Read inside the run, before runGroupWindow closes a window the action left open.
        bool endedByAction = false;
        runGroupWindow([&](GroupWindow& window) {
            if (action == QLatin1String("escape name")) {
                QTest::mouseClick(window.name, Qt::LeftButton);
                QTest::keyClick(window.name, Qt::Key_Escape);
            } else if (action == QLatin1String("escape grid")) {
                window.clickCell(0, NameColumn);
                QTest::keyClick(window.grid, Qt::Key_Escape);
            } else if (action == QLatin1String("click back")) {
                QTest::mouseClick(window.back, Qt::LeftButton);
            } else if (action == QLatin1String("space back")) {
                window.back->setFocus();
                QTest::keyClick(window.back, Qt::Key_Space);
            } else if (action == QLatin1String("click delete")) {
                MessageBox::setNextAnswer(QMessageBox::Yes);
                QTest::mouseClick(window.remove, Qt::LeftButton);
                QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده"}));
            } else {
                window.addGroup(QStringLiteral("همکاران"));
            }
            endedByAction = FormGroup->ModalResult() != Form::mrNone;
        });
        QCOMPARE(endedByAction, ends);
        // Either way the window is hidden afterwards, by the action or by runGroupWindow's close.
        QVERIFY(!FormGroup->isVisible());
    }

    void codeChangedInTheGridIsWrittenWhenTheRowIsLeft()
    {
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
            store.addGroup(3, QStringLiteral("همکاران"));
        });
        runGroupWindow([&](GroupWindow& window) {
            QCOMPARE(window.cod->text(), QStringLiteral("۴"));
            // The first group's code cell is opened with F2 and changed from 1 to 9, typed as a
            // Persian digit.
            window.clickCell(0, CodeColumn);
            QTest::keyClick(window.grid, Qt::Key_F2);
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor && editor != window.name);
            // The cell shows the code in Persian digits and reads back any digit set.
            QCOMPARE(editor->text(), QStringLiteral("۱"));
            editor->selectAll();
            typeText(editor, QStringLiteral("۹"));
            QTest::keyClick(editor, Qt::Key_Return);
            // Return only ends the cell edit; the store keeps code 1 until the row is left.
            QCOMPARE(program.store().rows(GroupsInFile).first(), QStringLiteral("1|خانواده"));

            // Moving down leaves the row and writes 9 in place of 1, and the grid shows it in
            // Persian digits.
            QTest::keyClick(window.grid, Qt::Key_Down);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"9|خانواده", "2|دوستان", "3|همکاران"}));
            QCOMPARE(window.grid->model()->index(0, CodeColumn).data().toString(), QStringLiteral("۹"));

            // Within this opening the next code counts on from where it was.
            window.addGroup(QStringLiteral("همسایه"));
            // Within this opening the shown 4 is still used, though 9 is now stored.
            QCOMPARE(program.store().rows(GroupsInFile).last(), QStringLiteral("4|همسایه"));
        });
        if (QTest::currentTestFailed())
            return;
        // A new opening works the code out from the store: the largest is 9, so 10 shows.
        runGroupWindow([](GroupWindow& window) { QCOMPARE(window.cod->text(), QStringLiteral("۱۰")); });
    }

    // After a refused value the grid goes on writing what is typed into it.
    void refusedCellValueThenTheNextEditsAreWritten()
    {
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
        });
        runGroupWindow([&](GroupWindow& window) {
            window.clickCell(0, CodeColumn);
            // Ok answers the error box that the refused value brings up.
            MessageBox::setNextAnswer(QMessageBox::Ok);
            const int boxes = MessageBox::shownCount();
            window.typeIntoCurrentCell(QStringLiteral("q"));
            // Waits, since the box need not be up by the time the key click returns.
            QTRY_COMPARE(MessageBox::shownCount(), boxes + 1);
            QCOMPARE(MessageBox::lastText(), QStringLiteral("'q' is not a valid integer value"));
            // The refused value is dropped and the cell shows code 1 again.
            QCOMPARE(window.cell(0, CodeColumn), QStringLiteral("۱"));

            // Row 1 is renamed and written when Up leaves it. Row 0 then gets a new name and code
            // 5, both written on Down.
            window.clickCell(1, NameColumn);
            window.typeIntoCurrentCell(QStringLiteral("رفقا"));
            QTest::keyClick(window.grid, Qt::Key_Up);
            window.clickCell(0, NameColumn);
            window.typeIntoCurrentCell(QStringLiteral("فامیل"));
            window.clickCell(0, CodeColumn);
            window.typeIntoCurrentCell(QStringLiteral("5"));
            QTest::keyClick(window.grid, Qt::Key_Down);
            // Both rows reach the store, and no box came up beyond the first.
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"5|فامیل", "2|رفقا"}));
            QCOMPARE(MessageBox::shownCount(), boxes + 1);
        });
    }

    // A row added in the grid and left: the grid's current group stays the one the
    // user moved to, also once the grid has the focus again, and it is the one deleted.
    void currentGroupStaysAfterAddingARowInTheGrid_data()
    {
        QTest::addColumn<int>("addKey");
        QTest::newRow("Insert") << int(Qt::Key_Insert);
        QTest::newRow("Down past the last row") << int(Qt::Key_Down);
    }

    void currentGroupStaysAfterAddingARowInTheGrid()
    {
        QFETCH(int, addKey);
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
            store.addGroup(3, QStringLiteral("همکاران"));
        });
        runGroupWindow([&](GroupWindow& window) {
            // From the last row, Insert or Down past the end adds a fourth, empty row and makes it
            // current.
            window.clickCell(2, CodeColumn);
            QTest::keyClick(window.grid, Qt::Key(addKey));
            QCOMPARE(window.grid->model()->rowCount(), 4);
            QCOMPARE(window.grid->currentIndex().row(), 3);
            // The new row gets code 7 and no name; moving up writes it and makes the third row
            // current.
            window.typeIntoCurrentCell(QStringLiteral("7"));
            QTest::keyClick(window.grid, Qt::Key_Up);
            QCOMPARE(program.store().rows(GroupsInFile).last(), QStringLiteral("7|"));
            QCOMPARE(window.grid->currentIndex().row(), 2);

            // Away to the name edit and back into the grid with Tab.
            QTest::mouseClick(window.name, Qt::LeftButton);
            // Tab from the name edit brings focus back into the grid, where the current row must
            // still be the third, holding code 3.
            QTest::keyClick(window.name, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), window.grid);
            QCOMPARE(window.grid->currentIndex().row(), 2);
            QCOMPARE(DM->TableGroup->FieldValues(QStringLiteral("code")).toInt(), 3);

            // So Yes deletes group 3, not the added group 7.
            MessageBox::setNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(window.remove, Qt::LeftButton);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده", "2|دوستان", "7|"}));
        });
    }

    // Another program deleted the last group and added one, which took its row number.
    void deletingAGroupAnotherProgramReplacedLeavesTheNewOne()
    {
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
        });
        runGroupWindow([&](GroupWindow& window) {
            // Group 2 is current when the other program replaces it with group 8.
            window.clickCell(1, NameColumn);
            program.store().exec(QStringLiteral("DELETE FROM Grp WHERE Code = 2"));
            program.store().addGroup(8, QStringLiteral("همسایه"));
            // A file gives the freed row number to the new group, so the delete meets other
            // values and is refused; a server never gives a number twice, and there the old
            // group is simply gone.
            const bool numberGivenAgain = !program.store().onServer();
            MessageBox::setNextAnswer(QMessageBox::Yes);
            const int boxes = MessageBox::shownCount();
            // On a file the refusal brings up an error box after the question, closed here with
            // Ok.
            if (numberGivenAgain)
                clickOnNextShownBox(QMessageBox::Ok);
            QTest::mouseClick(window.remove, Qt::LeftButton);
            if (numberGivenAgain)
                QVERIFY(
                    MessageBox::lastText().startsWith(QStringLiteral("TableGroup: Row cannot be located")));
            else
                QCOMPARE(MessageBox::shownCount(), boxes + 1); // the question alone
            // Either way groups 1 and 8 remain and the window keeps running.
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده", "8|همسایه"}));
            QVERIFY(window.stillRunning());
        });
    }

    // A change typed into the grid and not yet written when the window is left is
    // written then, whichever way the window is left.
    void aPendingGridChangeIsWrittenWhenTheWindowIsLeft_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("leaving");
        // Every change is paired with every way out, giving six rows named like "rename, Escape".
        for (const char* change : {"rename", "new row"})
            for (const char* leaving : {"Escape", "back button", "closed from outside"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(change), QLatin1String(leaving))))
                    << change << leaving;
    }

    void aPendingGridChangeIsWrittenWhenTheWindowIsLeft()
    {
        QFETCH(QString, change);
        QFETCH(QString, leaving);
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
        });
        runGroupWindow([&](GroupWindow& window) {
            if (change == QLatin1String("rename")) {
                // A click makes the cell current and a double click opens its editor, a way in
                // other than F2.
                const QPoint cell =
                    window.grid->visualRect(window.grid->model()->index(1, NameColumn)).center();
                QTest::mouseClick(window.grid->viewport(), Qt::LeftButton, {}, cell);
                QTest::mouseDClick(window.grid->viewport(), Qt::LeftButton, {}, cell);
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(editor && editor != window.name);
                editor->selectAll();
                typeText(editor, QStringLiteral("رفقا"));
                QTest::keyClick(editor, Qt::Key_Return);
            } else {
                // A new row is inserted after row 1 with code 7; its name is then typed while the
                // row stays current.
                window.clickCell(1, CodeColumn);
                QTest::keyClick(window.grid, Qt::Key_Insert);
                window.typeIntoCurrentCell(QStringLiteral("7"));
                window.clickCell(2, NameColumn);
                window.typeIntoCurrentCell(QStringLiteral("همسایه"));
            }
            // The row is still current: nothing is written yet.
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده", "2|دوستان"}));
            // Escape in the grid, the back button and a close from outside each end the run, and
            // each must write the pending row first.
            if (leaving == QLatin1String("Escape"))
                QTest::keyClick(window.grid, Qt::Key_Escape);
            else if (leaving == QLatin1String("back button"))
                QTest::mouseClick(window.back, Qt::LeftButton);
            else
                FormGroup->close();
        });
        QVERIFY(!FormGroup->isVisible());
        QCOMPARE(program.store().rows(GroupsInFile),
                 change == QLatin1String("rename") ? QStringList({"1|خانواده", "2|رفقا"})
                                                   : QStringList({"1|خانواده", "2|دوستان", "7|همسایه"}));
        // Writing on the way out leaves the group table browsing, not editing or inserting.
        QCOMPARE(DM->TableGroup->state(), Dataset::State::Browse);
    }

    // A group that still has members says how many before the question, whose
    // safe answer is the default.
    void deletingAGroupWithMembersSaysHowMany_data()
    {
        // row picks the group whose delete is tried; question is the full box text expected for
        // it.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("question");
        const QString deleteQuestion = DeleteQuestion;
        // Group 1 has no members, so only the question shows.
        QTest::newRow("no members") << 0 << deleteQuestion;
        QTest::newRow("one member") << 1
                                    << QStringLiteral("گروه «دوستان» ۱ عضو دارد که پس از حذف گروه، "
                                                      "بی‌گروه "
                                                      "می‌مانند.\n") +
                                           deleteQuestion;
        // For group 3 the count line gives 12 above the question.
        QTest::newRow("twelve members") << 2
                                        << QStringLiteral("گروه «همکاران» ۱۲ عضو دارد که پس از حذف گروه، "
                                                          "بی‌گروه می‌مانند.\n") +
                                               deleteQuestion;
    }

    void deletingAGroupWithMembersSaysHowMany()
    {
        QFETCH(int, row);
        QFETCH(QString, question);
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("دوستان"));
            store.addGroup(3, QStringLiteral("همکاران"));
            store.addContact(2, QStringLiteral("علی"));
            // Group 2 gets one contact and group 3 twelve, 13 contacts in all.
            for (int i = 0; i < 12; ++i)
                store.addContact(3, QStringLiteral("همکار %1").arg(i));
        });
        runGroupWindow([&](GroupWindow& window) {
            window.clickCell(row, NameColumn);
            QString shown;
            bool noIsDefault = false;
            bool noHasFocus = false;
            // Records the box text and whether No is the default button and has focus, then
            // presses Escape, which refuses the delete.
            answerNextShownBox([&](QMessageBox* box) {
                shown = box->text();
                noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
                noHasFocus = QApplication::focusWidget() == box->button(QMessageBox::No);
                QTest::keyClick(box, Qt::Key_Escape);
            });
            QTest::mouseClick(window.remove, Qt::LeftButton);
            QCOMPARE(shown, question);
            QVERIFY(noIsDefault);
            QVERIFY(noHasFocus);
            // Escape left all three groups in place.
            QCOMPARE(program.store().rows(GroupsInFile).size(), 3);

            // Yes then deletes the group but not its members, so all 13 contacts remain.
            MessageBox::setNextAnswer(QMessageBox::Yes);
            QTest::mouseClick(window.remove, Qt::LeftButton);
            QCOMPARE(program.store().rows(GroupsInFile).size(), 2);
            QCOMPARE(program.store().rows(ContactsInFile).size(), 13);
        });
    }

    void refusedGroupIsGivenUpAndTheNextAddStartsClean()
    {
        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            // The store refuses to insert a group with this one name and reports the message "name
            // refused".
            store.addRefusal(QStringLiteral("Grp"), {QStringLiteral("INSERT")},
                             QStringLiteral("NEW.Name = 'ممنوع'"), QStringLiteral("name refused"));
        });
        runGroupWindow([&](GroupWindow& window) {
            QCOMPARE(window.cod->text(), QStringLiteral("۲"));
            MessageBox::setNextAnswer(QMessageBox::Ok);
            // The refused add shows the store's message as a critical box. It keeps the typed name
            // and the shown code 2, and drops the unsaved row, so the grid has one row and the
            // table browses again.
            window.addGroup(QStringLiteral("ممنوع"));
            QCOMPARE(MessageBox::lastText(), QStringLiteral("TableGroup: name refused"));
            QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۲"));
            QCOMPARE(window.name->text(), QStringLiteral("ممنوع"));
            QCOMPARE(DM->TableGroup->state(), Dataset::State::Browse);
            QCOMPARE(window.grid->model()->rowCount(), 1);
            QVERIFY(window.stillRunning());

            // The next add shows no box, is stored under 2 and moves the shown code to 3.
            const int boxes = MessageBox::shownCount();
            window.addGroup(QStringLiteral("مجاز"));
            QCOMPARE(MessageBox::shownCount(), boxes);
            QCOMPARE(program.store().rows(GroupsInFile), QStringList({"1|خانواده", "2|مجاز"}));
            QCOMPARE(window.cod->text(), QStringLiteral("۳"));
        });
    }
};

PROGRAM_TEST_MAIN(GroupWindowTest)
#include "tst_groupwindow.moc"
