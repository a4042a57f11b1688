/*
 * Tests the display-by-group window, Form1, whose group grid DBGrid2 decides what the contact grid
 * DBGrid1 and the eight detail texts show. Enter in the contact grid opens FSabt for editing,
 * Button2 previews an envelope and Button1 the group sheet, Ctrl+Delete deletes after a question,
 * and group cells accept typing. Each test builds a fresh TestProgram on a store with three
 * groups, the third empty, shows FormMain, and acts inside inDisplayByGroup while Form1 is open.
 * cleanup fails the test if the BoxWatcher saw any box, so every question a test expects is
 * answered beforehand through MessageBox::setNextAnswer. storedRows gives the stored contacts and
 * groups for checks made after the window closes.
 */
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/UnitMain.h"
#include "reports/UnitrepGroup.h"
#include "store/QueryDataset.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/BitBtn.h"
#include "widgets/DBText.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <memory>
#include <sqlite3.h>

using namespace BrowseDriver;

namespace {

const QString Behram = QStringLiteral("بهرام");
const QString Parvin = QStringLiteral("پروین");
// Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3.
const QStringList BehramDetails = {
    QStringLiteral("221"),    QStringLiteral("331"),   QStringLiteral("441"),
    QStringLiteral("0912"),   QStringLiteral("تهران"), QStringLiteral("ایران خودرو"),
    QStringLiteral("021"),    QStringLiteral("1234"),  QStringLiteral("خیابان آزادی"),
    QStringLiteral("کوچه 5"), QStringLiteral("پلاک 7")};

// Group 1 holds a full contact and one with a city alone, group 2 one contact,
// group 3 none.
void fillStore(TestDatabase& store)
{
    store.addGroup(1, QStringLiteral("خانواده"));
    store.addGroup(2, QStringLiteral("دوستان"));
    store.addGroup(3, QStringLiteral("خالی"));
    store.addContact(1, Behram, BehramDetails);
    store.addContact(2, QStringLiteral("تینا"), {QStringLiteral("555")});
    store.addContact(1, Parvin, {{}, {}, {}, {}, QStringLiteral("شیراز")});
}

// From the checks below, DBText1 to DBText8 show Mobil, Factory, City, Pish, Postcod, Ad1, Ad2 and
// Ad3, in that order.
QList<DBText*> detailTexts()
{
    return {Form1->DBText1, Form1->DBText2, Form1->DBText3, Form1->DBText4,
            Form1->DBText5, Form1->DBText6, Form1->DBText7, Form1->DBText8};
}

QStringList detailTextsShown()
{
    QStringList texts;
    // An empty field gives an empty string, so a group without contacts yields eight empty
    // strings.
    for (const DBText* text : detailTexts())
        texts << shownText(text);
    return texts;
}

// Makes the group in row current, as a click in the group grid does.
void selectGroup(int row)
{
    Form1->DBGrid2->setCurrentIndex(Form1->DBGrid2->model()->index(row, 0));
}

void selectContact(int row)
{
    // Focus is set first so the keys a test sends next reach the contact grid.
    Form1->DBGrid1->setFocus();
    Form1->DBGrid1->setCurrentIndex(Form1->DBGrid1->model()->index(row, 0));
}

} // namespace

// The display by group: groups and their contacts side by side, the contact opened
// for editing, the envelope and the group sheet, and changes made in the grids.
class DisplayByGroupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<BoxWatcher> m_boxes;

    // Contacts by Row, then groups by _rowid_, their insertion order. A renamed group therefore
    // keeps its place; for example, group 1 is entry 3, after the three contacts.
    QStringList storedRows() const
    {
        return m_program->store().rows(QStringLiteral("SELECT Code, Name FROM Phone ORDER BY Row")) +
               m_program->store().rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_"));
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>(fillStore);
        m_boxes = std::make_unique<BoxWatcher>();
        // FormMain is shown first because the tests open the display window from it and check it
        // again after closing.
        FormMain->Show();
    }

    void cleanup()
    {
        // Copied before the watcher is destroyed, and checked only after the program is torn down,
        // so teardown still runs when the check fails.
        const QStringList boxes = m_boxes->texts;
        m_boxes.reset();
        m_program.reset();
        // No box came up unasked for, an error box least of all.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    }

    void contactsAndDetailsFollowTheSelectedGroup()
    {
        inDisplayByGroup([] {
            // The title begins with 63 spaces before its word.
            QVERIFY(Form1->windowTitle().startsWith(QString(63, QLatin1Char(' ')) + QStringLiteral("نمايش")));
            QCOMPARE(QApplication::focusWidget(), Form1->DBGrid1);
            // Group codes are shown in Persian digits.
            QCOMPARE(columnTexts(Form1->DBGrid2, 0), QStringList({"۱", "۲", "۳"}));
            QCOMPARE(
                columnTexts(Form1->DBGrid2, 1),
                QStringList({QStringLiteral("خانواده"), QStringLiteral("دوستان"), QStringLiteral("خالی")}));
            QCOMPARE(columnTexts(Form1->DBGrid1, 0), QStringList({Behram, Parvin}));
            // The second column is Home: 221 for Behram, empty for Parvin.
            QCOMPARE(columnTexts(Form1->DBGrid1, 1), QStringList({QStringLiteral("221"), QString()}));
            QCOMPARE(detailTextsShown(), QStringList({"0912", "ایران خودرو", "تهران", "021", "1234",
                                                      "خیابان آزادی", "کوچه 5", "پلاک 7"}));

            // Down moves to Parvin, whose only value is the city, the third detail text.
            QTest::keyClick(Form1->DBGrid1, Qt::Key_Down);
            QCOMPARE(detailTextsShown(), QStringList({"", "", "شیراز", "", "", "", "", ""}));

            Form1->DBGrid2->setFocus();
            // Down in the group grid moves to group 2, whose single contact then fills the contact
            // grid.
            QTest::keyClick(Form1->DBGrid2, Qt::Key_Down);
            QCOMPARE(columnTexts(Form1->DBGrid1, 0), QStringList{QStringLiteral("تینا")});
            QCOMPARE(columnTexts(Form1->DBGrid1, 1), QStringList{QStringLiteral("555")});
            // Group 3 has no contacts, so the grid is empty and QStringList(8) stands for eight
            // empty detail texts.
            QTest::keyClick(Form1->DBGrid2, Qt::Key_Down);
            QCOMPARE(columnTexts(Form1->DBGrid1, 0), QStringList());
            QCOMPARE(detailTextsShown(), QStringList(8));
        });
    }

    void enterInTheContactGridOpensItForEditing_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("edits");
        // Thirteen edits: the group code, the name, then the eleven details in BehramDetails
        // order.
        const QStringList behram = QStringList{QStringLiteral("۱"), Behram} + BehramDetails;
        QTest::newRow("Enter on a contact") << 0 << "DBGrid1" << int(Qt::Key_Return) << true << behram;
        QTest::newRow("keypad Enter") << 0 << "DBGrid1" << int(Qt::Key_Enter) << true << behram;
        // Even with no contact to show, Enter opens FSabt, with all thirteen edits empty.
        QTest::newRow("Enter in a group without contacts")
            << 2 << "DBGrid1" << int(Qt::Key_Return) << true << QStringList(13);
        // Neither another key in the contact grid nor Enter in the group grid opens FSabt, so no
        // edits are read.
        QTest::newRow("another key") << 0 << "DBGrid1" << int(Qt::Key_Space) << false << QStringList();
        QTest::newRow("Enter in the group grid")
            << 0 << "DBGrid2" << int(Qt::Key_Return) << false << QStringList();
    }

    void enterInTheContactGridOpensItForEditing()
    {
        QFETCH(int, group);
        QFETCH(QString, grid);
        QFETCH(int, key);
        QFETCH(bool, opens);
        QFETCH(QStringList, edits);
        // A marker set before the run; the check after it shows that opening a contact for editing
        // leaves ngroup alone.
        FSabt->ngroup->setText(QStringLiteral("left as it was"));

        inDisplayByGroup([&] {
            selectGroup(group);
            bool opened = false;
            QStringList shownEdits;
            duringModalRun(FSabt, [&] {
                // Only a run in which FSabt itself is the active modal widget counts as opened.
                if (QApplication::activeModalWidget() != FSabt)
                    return;
                opened = true;
                // In this mode BitBtn2 is shown and BitBtn3 and BitBtn4 are hidden.
                QVERIFY(FSabt->BitBtn2->isVisibleTo(FSabt));
                QVERIFY(!FSabt->BitBtn3->isVisibleTo(FSabt));
                QVERIFY(!FSabt->BitBtn4->isVisibleTo(FSabt));
                shownEdits = EntryWindowDriver::editTexts();
            });
            auto* target = Form1->findChild<DBGrid*>(grid);
            target->setFocus();
            QTest::keyClick(target, Qt::Key(key));
            // Lets any queued opening happen before opened is checked, so rows expecting no window
            // cannot pass too early.
            QCoreApplication::processEvents();

            QCOMPARE(opened, opens);
            QCOMPARE(shownEdits, edits);
            QVERIFY(Form1->isVisible());
        });
        // Read after the window has closed, once FSabt's run is over.
        QCOMPARE(FSabt->ngroup->text(), QStringLiteral("left as it was"));
    }

    void anEditedContactShowsItsNewValues()
    {
        inDisplayByGroup([this] {
            selectContact(0);
            duringModalRun(FSabt, [] {
                // Home and Mobil are changed, then BitBtn2 saves them, with the following question
                // answered OK.
                FSabt->home->setText(QStringLiteral("999"));
                FSabt->mobil->setText(QStringLiteral("0935"));
                MessageBox::setNextAnswer(QMessageBox::Ok);
                FSabt->BitBtn2->click();
            });
            // Return on Behram opens FSabt, which runs the queued edit.
            QTest::keyClick(Form1->DBGrid1, Qt::Key_Return);

            // Behram is Row 1; the value shows Home and Mobil joined by a bar.
            QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Home, Mobil FROM Phone WHERE Row = 1")),
                     QStringList{QStringLiteral("999|0935")});
            // The members are read again while the grid shows them, and says so.
            const QLabel* note = Form1->findChild<QLabel*>(QStringLiteral("UpdatingNote"));
            // The note is visible straight after the save, because the members are still being
            // read again.
            QVERIFY(!note->isHidden());
            QCOMPARE(note->text(), QStringLiteral("در حال به‌روز کردن فهرست…"));
            waitForSearchResult();
            QVERIFY(note->isHidden());
            // Column 1 is Home and DBText1 is Mobil, so both new values are shown once the reading
            // is done.
            QCOMPARE(columnTexts(Form1->DBGrid1, 1).value(0), QStringLiteral("999"));
            QCOMPARE(shownText(Form1->DBText1), QStringLiteral("0935"));

            // Opened again, the contact comes with its new values, which a second edit keeps.
            QString mobil;
            // Only reads Mobil and closes; the value shows that the reopened contact comes with
            // its saved changes.
            duringModalRun(FSabt, [&mobil] { mobil = FSabt->mobil->text(); });
            QTest::keyClick(Form1->DBGrid1, Qt::Key_Return);
            QCOMPARE(mobil, QStringLiteral("0935"));
        });
    }

    void envelopeCarriesTheSelectedContact_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("contact");
        QTest::addColumn<QStringList>("envelope");
        // Five envelope lines: city-Ad1, Ad2, Ad3-name, then Mobil, Company and Pish joined by
        // Persian commas, and last the postal code.
        QTest::newRow("full contact")
            << 0 << 0
            << QStringList{"تهران-خیابان آزادی", "کوچه 5", "پلاک 7-بهرام", "0912، 331، 021", "1234"};
        // Only the city is set, so the hyphens stay with empty neighbours and the phone line is
        // left empty.
        QTest::newRow("city alone") << 0 << 1 << QStringList{"شیراز-", "", "-پروین", "", ""};
        // contact -1 selects no contact; in the empty group only the two hyphens remain.
        QTest::newRow("group without contacts") << 2 << -1 << QStringList{"-", "", "-", "", ""};
    }

    void envelopeCarriesTheSelectedContact()
    {
        QFETCH(int, group);
        QFETCH(int, contact);
        QFETCH(QStringList, envelope);
        inDisplayByGroup([&] {
            selectGroup(group);
            if (contact >= 0)
                selectContact(contact);
            bool previewed = false;
            // Set up before the click, so the preview is noted and closed and the click returns.
            closeNextPreview(&previewed);
            QTest::mouseClick(Form1->Button2, Qt::LeftButton);
            QVERIFY(previewed);
            QCOMPARE(envelopeSlots(), envelope);
        });
    }

    void groupSheetIsPreviewed()
    {
        inDisplayByGroup([] {
            bool previewed = false;
            closeNextPreview(&previewed);
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            QVERIFY(previewed);
            QVERIFY(Form1->isVisible());
        });
    }

    void ctrlDeleteDeletesTheCurrentRowAfterConfirmation_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("stored");
        const QStringList contacts = {QStringLiteral("1|بهرام"), QStringLiteral("2|تینا"),
                                      QStringLiteral("1|پروین")};
        const QStringList groups = {QStringLiteral("1|خانواده"), QStringLiteral("2|دوستان"),
                                    QStringLiteral("3|خالی")};
        // contacts.mid(1): OK removes Behram, the current contact, and everything else stays.
        QTest::newRow("contact, OK") << "DBGrid1" << int(QMessageBox::Ok) << contacts.mid(1) + groups;
        QTest::newRow("contact, Cancel") << "DBGrid1" << int(QMessageBox::Cancel) << contacts + groups;
        // The group's contacts stay.
        QTest::newRow("group, OK") << "DBGrid2" << int(QMessageBox::Ok) << contacts + groups.mid(1);
        QTest::newRow("group, Cancel") << "DBGrid2" << int(QMessageBox::Cancel) << contacts + groups;
    }

    void ctrlDeleteDeletesTheCurrentRowAfterConfirmation()
    {
        QFETCH(QString, grid);
        QFETCH(int, answer);
        QFETCH(QStringList, stored);
        inDisplayByGroup([&] {
            auto* target = Form1->findChild<DBGrid*>(grid);
            target->setFocus();
            // The answer is queued before Ctrl+Delete raises the question.
            MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
            QTest::keyClick(target, Qt::Key_Delete, Qt::ControlModifier);
            QCOMPARE(MessageBox::lastText(), QStringLiteral("Delete record?"));
            // Ctrl+Delete deletes straight from the grid, without opening FSabt.
            QVERIFY(!FSabt->isVisible());
        });
        QCOMPARE(storedRows(), stored);
    }

    void groupsTakeTypingContactsDoNot()
    {
        const QStringList before = storedRows();
        inDisplayByGroup([] {
            Form1->DBGrid1->setFocus();
            QTest::keyClicks(Form1->DBGrid1, QStringLiteral("x"));
            // No cell editor took the focus.
            QCOMPARE(QApplication::focusWidget(), Form1->DBGrid1);

            Form1->DBGrid2->setFocus();
            // Column 1 of row 0 is the first group's name.
            Form1->DBGrid2->setCurrentIndex(Form1->DBGrid2->model()->index(0, 1));
            // The first key opens the cell's editor, which takes the rest.
            QTest::keyClick(Form1->DBGrid2, 'F');
            // The editor opened by the first key now has focus and takes the rest of the word;
            // Return commits it.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("amily"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClick(Form1->DBGrid2, Qt::Key_Down);
        });
        QStringList after = before;
        // Entry 3 is group 1, right after the three contacts, so only its name changes to Family.
        after[3] = QStringLiteral("1|Family");
        QCOMPARE(storedRows(), after);
    }

    // While a new group is being typed into the group grid, the contacts, the details and
    // the group sheet are the new group's: none yet.
    void newGroupRowShowsItsOwnEmptyContactList()
    {
        inDisplayByGroup([] {
            QCOMPARE(columnTexts(Form1->DBGrid1, 0), QStringList({Behram, Parvin}));
            Form1->DBGrid2->setFocus();
            // Insert appends a fourth, empty group row.
            QTest::keyClick(Form1->DBGrid2, Qt::Key_Insert);
            QCOMPARE(Form1->DBGrid2->model()->rowCount(), 4);
            // Typing 1 opens the code cell's editor; Return commits the code, but the row stays in
            // insert state.
            QTest::keyClick(Form1->DBGrid2, '1');
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(DM->QueryMaster->state(), Dataset::State::Insert);

            // While the new group is being inserted, the contact grid and the details belong to it
            // and stay empty.
            QCOMPARE(Form1->DBGrid1->model()->rowCount(), 0);
            QCOMPARE(detailTextsShown(), QStringList(8));
            QStringList printed;
            bool previewed = false;
            // The report pages are built while the preview is open and their lines are collected,
            // so the check can show the sheet is not the previous group's.
            closeNextPreview(&previewed, [&printed] {
                for (const ReportPage& page : RepGroup->build())
                    for (const PlacedText& text : page.texts())
                        printed += text.lines;
            });
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
            QVERIFY(previewed);
            QVERIFY(!printed.isEmpty());
            QVERIFY2(!printed.join(' ').contains(Behram), qPrintable(printed.join(' ')));

            // Left without a name, the new row is posted and shows what its code holds.
            QTest::keyClick(Form1->DBGrid2, Qt::Key_Up);
            // Leaving the row with Up posts it, and its code shows as the last group code.
            QCOMPARE(DM->QueryMaster->state(), Dataset::State::Browse);
            QCOMPARE(columnTexts(Form1->DBGrid2, 0).last(), QStringLiteral("۱"));
        });
    }

    // The command re-opens the groups, which runs the contacts once through the master
    // link, and the contacts once more itself.
    void displayCommandRunsTheContactsTwice()
    {
        if (m_program->store().onServer())
            QSKIP("counts the statements with SQLite's trace");
        int runs = 0;
        // SQLite's statement trace counts each run whose SQL contains the contacts query's where
        // code=:code.
        sqlite3_trace_v2(
            DM->ADOConnection.handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void* statement, void*) {
                if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)))
                        .contains("where code=:code"))
                    ++*static_cast<int*>(counter);
                // The trace callback's return value is ignored by SQLite; 0 is the usual value.
                return 0;
            },
            &runs);
        // Opened twice, so a second opening must also run the contacts query exactly twice.
        for (int opening = 0; opening < 2; ++opening) {
            runs = 0;
            inDisplayByGroup([] {});
            QCOMPARE(runs, 2);
        }
        // The trace is removed before runs, the local counter it writes to, goes out of scope.
        sqlite3_trace_v2(DM->ADOConnection.handle(), 0, nullptr, nullptr);
    }

    void escapeClosesTheWindowFromEitherGrid_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("contacts") << "DBGrid1";
        QTest::newRow("groups") << "DBGrid2";
    }

    void escapeClosesTheWindowFromEitherGrid()
    {
        QFETCH(QString, grid);
        inDisplayByGroup([&] {
            auto* target = Form1->findChild<DBGrid*>(grid);
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            // Escape from either grid ends the window with mrCancel.
            QCOMPARE(Form1->ModalResult(), int(Form::mrCancel));
        });
        // Closing the display window leaves the main window shown.
        QVERIFY(FormMain->isVisible());
    }
};

PROGRAM_TEST_MAIN(DisplayByGroupTest)
#include "tst_displaybygroup.moc"
