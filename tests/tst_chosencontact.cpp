/*
 * Tests, through the real windows driven by keys and mouse, that editing and deleting a contact
 * picked in a list act on that exact Phone row, told apart by its Row number, even when another
 * row looks the same. Each test starts with a fresh TestProgram seeded by fillStore in init, and
 * BoxWatcher collects the text of every message box. A test searches or opens the group display,
 * moves the grid onto one row by its Home text, and opens the entry window modally with a scripted
 * interaction registered through duringModalRun. It then compares the Phone rows, the texts the
 * window showed and the boxes raised. Some data rows write to the same file through the store
 * partway through, to act as another program.
 */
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
#include "widgets/DBText.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QPushButton>
#include <memory>

using namespace BrowseDriver;

namespace {

// Rows 1 and 3 both carry this name, so a lookup by name alone cannot tell them apart.
const QString Ali = QStringLiteral("علی رضایی");
const QString EditedMessage = QStringLiteral(".ويرايش شد");
const QString DeletedMessage = QStringLiteral(".حذف شد");
// Expected box text when an update or delete finds that the row differs from what was read; only
// the "while the window is open" data rows expect it.
const QString RowChangedError = QStringLiteral("TableSabt: Row cannot be located for updating. Some values "
                                               "may have been changed since it was last read.");

// Rows 1 and 3 look alike: one group, one name; only their numbers tell them apart.
// Row 5 has no group code, as another program may leave a contact.
void fillStore(TestDatabase& store)
{
    store.addGroup(1, QStringLiteral("دوستان"));
    store.addGroup(2, QStringLiteral("همکاران"));
    // Home, Company, Fax, Mobil.
    store.addContact(1, Ali, {QStringLiteral("111"), {}, QStringLiteral("f1"), QStringLiteral("0912-1")});
    store.addContact(1, QStringLiteral("مینا"), {QStringLiteral("555"), {}, QStringLiteral("f5")});
    store.addContact(1, Ali, {QStringLiteral("222"), {}, QStringLiteral("f2"), QStringLiteral("0912-2")});
    store.addContact(2, QStringLiteral("نادر"), {QStringLiteral("333")});
    // A raw INSERT is used because addContact takes a group code, while this row must keep Code
    // NULL; it becomes Row 5.
    store.exec(QStringLiteral("INSERT INTO Phone (Name, Home) VALUES ('بی‌گروه', '444')"));
}

// Each entry is Row|Code|Name|Home|Fax|Mobil as stored() returns it, and an empty or NULL field
// shows as nothing between bars: row 5 has no Code and no Fax or Mobil, giving "5||…|444||".
const QStringList StoredAtStart = {"1|1|علی رضایی|111|f1|0912-1", "2|1|مینا|555|f5|",
                                   "3|1|علی رضایی|222|f2|0912-2", "4|2|نادر|333||",
                                   "5||بی‌گروه|444||"};

// Moves the grid's current row with the arrow keys, as a user does, to the row whose
// column shows text.
void goToRowShowing(DBGrid* grid, int column, const QString& text)
{
    grid->setFocus();
    // indexOf gives -1 when no row shows the text, and QVERIFY2 then reports the missing text.
    const int target = int(columnTexts(grid, column).indexOf(text));
    QVERIFY2(target >= 0, qPrintable(text));
    // Stepping down and then up reaches the target from either side; the final QCOMPARE proves the
    // grid landed there.
    while (currentRow(grid) < target)
        QTest::keyClick(grid, Qt::Key_Down);
    while (currentRow(grid) > target)
        QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(currentRow(grid), target);
}

// What the user does in the entry window: note the edits, change the mobile number
// unless it is left empty, and press the mode's button (Yes to the delete question).
void changeMobileAndConfirm(const QString& mobile, QStringList* shown)
{
    *shown = EntryWindowDriver::editTexts();
    // A null QString, as the "nothing changed" data rows pass, leaves the mobile field untouched;
    // any other value is typed in.
    if (!mobile.isNull())
        FSabt->mobil->setText(mobile);
    // A visible BitBtn3 marks delete mode, and its click raises a question, so Yes is queued
    // before the click.
    if (FSabt->BitBtn3->isVisible())
        MessageBox::setNextAnswer(QMessageBox::Yes);
    // Edit mode shows BitBtn2 and delete mode shows BitBtn3; whichever is visible is pressed.
    QTest::mouseClick(FSabt->BitBtn2->isVisible() ? FSabt->BitBtn2 : FSabt->BitBtn3, Qt::LeftButton);
}

} // namespace

// Editing and deleting reach the contact the user chose in a list, as the file holds
// it, however much it looks like another and whatever another program did meanwhile.
class ChosenContactTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<BoxWatcher> m_boxes;

    // Rows are ordered by Row, so each list entry lines up by position with StoredAtStart.
    QStringList stored() const
    {
        return m_program->store().rows(
            QStringLiteral("SELECT Row, Code, Name, Home, Fax, Mobil FROM Phone ORDER BY Row"));
    }

    // Clearing first keeps earlier text out, and typing key by key makes the search react as it
    // does to a user.
    static void search(LabeledEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->clear();
        typeKeyByKey(edit, text);
    }

    // The grid's current contact opened with key; inside the entry window's modal run,
    // interaction.
    static void openFromSearchGrid(Qt::Key key, const std::function<void()>& interaction)
    {
        // The interaction is registered before the key press because the press opens the window
        // modally and returns only after it closes; by then the window must be hidden.
        duringModalRun(FSabt, interaction);
        QTest::keyClick(FormSearch->DBGrid1, key);
        QVERIFY(!FSabt->isVisible());
    }

private slots:
    void init()
    {
        // A fresh program for each test and data row keeps one row's writes from reaching the
        // next; the QCOMPARE guards the seed itself.
        m_program = std::make_unique<TestProgram>(fillStore);
        m_boxes = std::make_unique<BoxWatcher>();
        QCOMPARE(stored(), StoredAtStart);
    }

    void cleanup()
    {
        // The watcher is released before the program, the reverse of the order init creates them.
        m_boxes.reset();
        m_program.reset();
    }

    void searchWindowWritesTheLookAlikeChosen_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QStringList>("afterwards");

        // Index 2 is Row 3, the second look-alike, so "changed" holds its new mobile and "deleted"
        // lacks it.
        QStringList changed = StoredAtStart;
        changed[2] = QStringLiteral("3|1|علی رضایی|222|f2|0935");
        QStringList deleted = StoredAtStart;
        deleted.removeAt(2);
        // The three cases run once on a name search and once on a group search, making six data
        // rows.
        for (const bool byGroup : {false, true}) {
            const char* result = byGroup ? "group result" : "name result";
            QTest::addRow("%s, Enter, changed", result)
                << byGroup << int(Qt::Key_Return) << "0935" << changed;
            QTest::addRow("%s, Enter, nothing changed", result)
                << byGroup << int(Qt::Key_Return) << QString() << StoredAtStart;
            QTest::addRow("%s, Delete", result) << byGroup << int(Qt::Key_Delete) << QString() << deleted;
        }
    }

    void searchWindowWritesTheLookAlikeChosen()
    {
        QFETCH(bool, byGroup);
        QFETCH(int, key);
        QFETCH(QString, mobile);
        QFETCH(QStringList, afterwards);
        openSearchWindow();
        if (byGroup)
            search(FormSearch->EditSearchCode, QStringLiteral("دوست"));
        else
            search(FormSearch->ESearch, QStringLiteral("علی"));
        // Column 3 of the search grid holds Home, and "222" picks Row 3 rather than Row 1, which
        // shows "111".
        goToRowShowing(FormSearch->DBGrid1, 3, QStringLiteral("222"));

        QStringList shown;
        openFromSearchGrid(Qt::Key(key), [&] { changeMobileAndConfirm(mobile, &shown); });

        // The first four edit texts are the group code shown as a Persian digit, the name, the
        // Home number and the empty company number.
        QCOMPARE(shown.mid(0, 4), QStringList({"۱", Ali, "222", ""}));
        QCOMPARE(stored(), afterwards);
        // Exactly one box is expected, and its text depends on whether the key deleted or edited.
        QCOMPARE(m_boxes->texts, QStringList{key == Qt::Key_Delete ? DeletedMessage : EditedMessage});
    }

    void displayByGroupWritesTheLookAlikeChosenAndKeepsItCurrent_data()
    {
        QTest::addColumn<bool>("backWithoutChange");
        QTest::newRow("edited") << false;
        QTest::newRow("back without a change") << true;
    }

    void displayByGroupWritesTheLookAlikeChosenAndKeepsItCurrent()
    {
        QFETCH(bool, backWithoutChange);
        // Row 3 gets the new mobile only when the window is confirmed; going back with BitBtn1
        // must leave every row as seeded.
        QStringList expected = StoredAtStart;
        if (!backWithoutChange)
            expected[2] = QStringLiteral("3|1|علی رضایی|222|f2|0935");

        inDisplayByGroup([&] {
            goToRowShowing(Form1->DBGrid1, 1, QStringLiteral("222"));
            QStringList shown;
            duringModalRun(FSabt, [&] {
                if (backWithoutChange) {
                    shown = EntryWindowDriver::editTexts();
                    QTest::mouseClick(FSabt->BitBtn1, Qt::LeftButton);
                } else {
                    changeMobileAndConfirm(QStringLiteral("0935"), &shown);
                }
            });
            // Return on the group display grid opens the entry window for its current row.
            QTest::keyClick(Form1->DBGrid1, Qt::Key_Return);
            QCOMPARE(shown.value(2), QStringLiteral("222"));
            QCOMPARE(stored(), expected);
            // The list is read again after the window closes, so the test waits for that result
            // before checking the current row.
            waitForSearchResult();

            // The list is read again and still stands on the chosen contact, whose
            // envelope "پرينت" prints.
            QCOMPARE(columnTexts(Form1->DBGrid1, 1).value(currentRow(Form1->DBGrid1)), QStringLiteral("222"));
            // DBText1 must show Row 3's mobile, either the seeded one or the one just typed,
            // proving the grid stands on Row 3 and not Row 1.
            const QString mobile = backWithoutChange ? QStringLiteral("0912-2") : QStringLiteral("0935");
            QCOMPARE(shownText(Form1->DBText1), mobile);
            bool previewed = false;
            // previewed is set when the print preview opens and is closed, so the print button's
            // result can be checked.
            closeNextPreview(&previewed);
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            QVERIFY(previewed);
            // Slot 2 holds the name with a leading dash, and slot 3 holds the chosen contact's
            // mobile.
            QCOMPARE(envelopeSlots().value(2), QStringLiteral("-") + Ali);
            QCOMPARE(envelopeSlots().value(3), mobile);

            // Ctrl+Delete there deletes that contact and no other.
            MessageBox::setNextAnswer(QMessageBox::Ok);
            // Ctrl+Delete removes the current row after the Ok answer queued above; only index 2,
            // Row 3, may disappear.
            QTest::keyClick(Form1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
            expected.removeAt(2);
            QCOMPARE(stored(), expected);
        });
    }

    void contactWithoutGroupCodeCanBeEditedAndDeleted_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typedCode");
        QTest::addColumn<QString>("row");
        QTest::newRow("edit, given a group") << int(Qt::Key_Return) << "2"
                                             << "5|2|بی‌گروه|444||0935";
        QTest::newRow("delete") << int(Qt::Key_Delete) << ""
                                << "";
    }

    void contactWithoutGroupCodeCanBeEditedAndDeleted()
    {
        QFETCH(int, key);
        QFETCH(QString, typedCode);
        QFETCH(QString, row);
        openSearchWindow();
        search(FormSearch->ESearch, QStringLiteral("بی"));
        // The search grid shows one row, with an empty group column, because Row 5 has no Code.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 1), QStringList{QString()});
        FormSearch->DBGrid1->setFocus();
        QStringList shown;
        openFromSearchGrid(Qt::Key(key), [&] {
            const QStringList onOpening = EntryWindowDriver::editTexts();
            // In the delete row typedCode is empty, so the code field is cleared before
            // confirming.
            FSabt->code->setText(typedCode);
            changeMobileAndConfirm(QStringLiteral("0935"), &shown);
            // shown is replaced by the texts read on opening, so the check below covers what the
            // window showed before any typing.
            shown = onOpening;
        });
        QCOMPARE(shown.mid(0, 3), QStringList({"", "بی‌گروه", "444"}));
        // Rows 1 to 4 stay as seeded; Row 5 is added back in its edited form, or left out when
        // deleted.
        QStringList expected = StoredAtStart.mid(0, 4);
        if (!row.isEmpty())
            expected << row;
        QCOMPARE(stored(), expected);
    }

    // The entry window is up for a new contact when a list asks for it: the typing stays.
    void listLeavesTheTypingOfANewContactAlone()
    {
        FormMain->Show();
        // Label4Click opens the entry window for a new contact, and its half-typed code and name
        // must survive the list that Label5Click opens next.
        FormMain->Label4Click();
        FSabt->code->setText(QStringLiteral("2"));
        FSabt->name->setText(QStringLiteral("نیمه‌کاره"));
        FormMain->Label5Click();
        QApplication::setActiveWindow(FormSearch);
        QVERIFY(QTest::qWaitForWindowActive(FormSearch));
        waitForSearchResult();
        goToRowShowing(FormSearch->DBGrid1, 3, QStringLiteral("222"));

        QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Return);
        // Opening the already visible entry window modally fails with this box, and no contact is
        // loaded over the typing.
        QCOMPARE(m_boxes->texts, QStringList{QStringLiteral("Cannot make a visible window modal")});
        QCOMPARE(EntryWindowDriver::editTexts().mid(0, 3), QStringList({"2", "نیمه‌کاره", ""}));
        // BitBtn4 still showing and BitBtn2 hidden means the window stayed in new-contact mode.
        QVERIFY(FSabt->BitBtn4->isVisibleTo(FSabt));
        QVERIFY(!FSabt->BitBtn2->isVisibleTo(FSabt));
        QCOMPARE(stored(), StoredAtStart);
    }

    // Another program works on the same file: before the list is read (the entry
    // table's snapshot is older), after the list is read, or while the entry window is open.
    void anotherProgramWritingTheSameFile_data()
    {
        QTest::addColumn<QString>("beforeSearch");
        QTest::addColumn<QString>("afterSearch");
        QTest::addColumn<QString>("whileOpen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosenHome");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("shownFax");
        QTest::addColumn<QStringList>("afterwards");
        QTest::addColumn<QStringList>("boxes");

        // Run before the search: Row 2 takes the name and Row 1 drops it, so searching that name
        // lists Rows 2 and 3, and Home "555" picks Row 2.
        const QString swapNames = QStringLiteral("UPDATE Phone SET Name = 'علی قدیم' WHERE Row = 1; "
                                                 "UPDATE Phone SET Name = 'علی رضایی' WHERE Row = 2");
        QStringList swapped = StoredAtStart;
        swapped[0] = QStringLiteral("1|1|علی قدیم|111|f1|0912-1");
        swapped[1] = QStringLiteral("2|1|علی رضایی|555|f5|");
        QStringList swappedEdited = swapped;
        swappedEdited[1] = QStringLiteral("2|1|علی رضایی|555|f5|0935");
        QStringList swappedDeleted = swapped;
        swappedDeleted.removeAt(1);
        QTest::newRow("names changed, edit") << swapNames << QString() << QString() << Ali << "555" << false
                                             << "f5" << swappedEdited << QStringList{EditedMessage};
        QTest::newRow("names changed, delete") << swapNames << QString() << QString() << Ali << "555" << true
                                               << "f5" << swappedDeleted << QStringList{DeletedMessage};

        const QString faxChanged = QStringLiteral("UPDATE Phone SET Fax = 'new fax' WHERE Row = 3");
        QStringList faxKept = StoredAtStart;
        faxKept[2] = QStringLiteral("3|1|علی رضایی|222|new fax|0935");
        // Fax changed after the list is read but before the window opens: the window shows "new
        // fax", and the edit keeps it while adding the mobile.
        QTest::newRow("another field changed after the list was read")
            << QString() << faxChanged << QString() << Ali << "222" << false << "new fax" << faxKept
            << QStringList{EditedMessage};
        QStringList faxOnly = StoredAtStart;
        faxOnly[2] = QStringLiteral("3|1|علی رضایی|222|new fax|0912-2");
        // Fax changed while the window is open: the window shows the old "f2", the write is
        // refused with RowChangedError, and only the other program's change remains.
        QTest::newRow("another field changed while the window is open")
            << QString() << QString() << faxChanged << Ali << "222" << false << "f2" << faxOnly
            << QStringList{RowChangedError};
        QTest::newRow("changed while the window is open, delete")
            << QString() << QString() << faxChanged << Ali << "222" << true << "f2" << faxOnly
            << QStringList{RowChangedError};

        // Row 6 is inserted before the search; editing writes Row 6, and deleting removes it,
        // leaving the seed unchanged.
        const QString added =
            QStringLiteral("INSERT INTO Phone (Code, Name, Home) VALUES (2, 'تازه', '666')");
        QTest::newRow("added by another program, edit")
            << added << QString() << QString() << "تازه"
            << "666" << false << "" << StoredAtStart + QStringList{"6|2|تازه|666||0935"}
            << QStringList{EditedMessage};
        QTest::newRow("added by another program, delete")
            << added << QString() << QString() << "تازه"
            << "666" << true << "" << StoredAtStart << QStringList{DeletedMessage};
    }

    void anotherProgramWritingTheSameFile()
    {
        QFETCH(QString, beforeSearch);
        QFETCH(QString, afterSearch);
        QFETCH(QString, whileOpen);
        QFETCH(QString, typed);
        QFETCH(QString, chosenHome);
        QFETCH(bool, deleting);
        QFETCH(QString, shownFax);
        QFETCH(QStringList, afterwards);
        QFETCH(QStringList, boxes);
        // The same store stored() reads from acts as the other program, writing behind the
        // windows' backs.
        TestDatabase& otherProgram = m_program->store();

        openSearchWindow();
        // Each write runs at its own moment, before the search, after the grid is positioned, or
        // inside the modal run, and that moment decides what the window shows.
        if (!beforeSearch.isEmpty())
            otherProgram.exec(beforeSearch);
        search(FormSearch->ESearch, typed);
        goToRowShowing(FormSearch->DBGrid1, 3, chosenHome);
        if (!afterSearch.isEmpty())
            otherProgram.exec(afterSearch);

        QStringList shown;
        openFromSearchGrid(deleting ? Qt::Key_Delete : Qt::Key_Return, [&] {
            if (!whileOpen.isEmpty())
                otherProgram.exec(whileOpen);
            changeMobileAndConfirm(QStringLiteral("0935"), &shown);
        });

        // The window showed the chosen contact as the file held it when it opened.
        QCOMPARE(shown.value(2), chosenHome);
        // Index 4 is the fax field, showing the value read when the window opened.
        QCOMPARE(shown.value(4), shownFax);
        QCOMPARE(stored(), afterwards);
        QCOMPARE(m_boxes->texts, boxes);
    }
};

PROGRAM_TEST_MAIN(ChosenContactTest)
#include "tst_chosencontact.moc"
