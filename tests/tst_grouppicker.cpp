/*
 * Tests the group picker that Enter in the contact entry window's empty group code opens. Each
 * test seeds groups through TestProgram. runPickerFromEmptyCode then runs the picker modally and
 * calls a callback inside that run, and the callback must end the run itself. Afterwards the test
 * checks the entry window's fields and focus, and the boxes BoxWatcher collected.
 */
#include "data/UnitDM.h"
#include "groups/UnitListGroup.h"
#include "store/TableDataset.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/DBGrid.h"
#include "widgets/MessageBox.h"

#include <memory>

using namespace EntryWindowDriver;

namespace {

// Put into the group field before each run, so a test can see whether the picker overwrote it or
// left it alone.
const QString Earlier = QStringLiteral("گروه پیشین");

// Enter in the entry window's empty group code runs the picker; `inPicker` drives it.
void runPickerFromEmptyCode(const std::function<void()>& inPicker)
{
    openForNewContact();
    QTRY_COMPARE(focused(), FSabt->code);
    FSabt->ngroup->setText(Earlier);
    // Registered before Return because Return does not come back until the picker's run ends; the
    // grid gets focus so the keys inPicker sends reach it.
    duringModalRun(FListGroup, [inPicker] {
        QTRY_VERIFY(FListGroup->isActiveWindow());
        FListGroup->DBGrid1->setFocus();
        inPicker();
    });
    press(Qt::Key_Return);
    // The picker must be closed by the time Return comes back.
    QVERIFY(!FListGroup->isVisible());
}

} // namespace

// The group picker: Enter picks the current group into the contact entry window,
// and nothing else picks or changes anything.
class GroupPickerTest : public QObject
{
    Q_OBJECT

private:
    // Made anew in init and dropped in cleanup, so each test starts with no collected box texts.
    std::unique_ptr<BoxWatcher> m_boxes;

private slots:
    void init() { m_boxes = std::make_unique<BoxWatcher>(); }
    void cleanup() { m_boxes.reset(); }

    void enterPicksTheCurrentGroup_data()
    {
        // Each row seeds groups with these codes, presses Down rowPicked times from the first row,
        // and names the code and group text the entry window should then show.
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("rowPicked");
        QTest::addColumn<QString>("codeShown");
        QTest::addColumn<QString>("groupShown");

        QTest::newRow("first row") << QList<int>{1, 2, 3} << 0 << "۱"
                                   << "گروه 1";
        QTest::newRow("last row") << QList<int>{1, 2, 3} << 2 << "۳"
                                  << "گروه 3";
        // The lookup that follows shows the first group in table order with the code.
        QTest::newRow("second of two with one code") << QList<int>{4, 4, 9} << 1 << "۴"
                                                     << "گروه 1";
    }

    void enterPicksTheCurrentGroup()
    {
        QFETCH(QList<int>, codes);
        QFETCH(int, rowPicked);
        QFETCH(QString, codeShown);
        QFETCH(QString, groupShown);

        // Group i, counted from 0, is named with i + 1, so the name at row rowPicked ends in
        // rowPicked + 1, as checked below.
        TestProgram program([codes](TestDatabase& db) {
            for (int i = 0; i < codes.size(); ++i)
                db.addGroup(codes[i], QStringLiteral("گروه %1").arg(i + 1));
        });
        QString nameInPicker;
        runPickerFromEmptyCode([&] {
            // The picker opens on the first row, so rowPicked Down presses land on that row.
            QCOMPARE(DM->TableGroup->RecNo(), 0);
            for (int i = 0; i < rowPicked; ++i)
                press(Qt::Key_Down);
            nameInPicker = DM->TableGroup->FieldByName(QStringLiteral("name")).AsString();
            press(Qt::Key_Return);
        });
        QCOMPARE(nameInPicker, QStringLiteral("گروه %1").arg(rowPicked + 1));
        QCOMPARE(FSabt->code->text(), codeShown);
        QCOMPARE(FSabt->ngroup->text(), groupShown);
        QTRY_VERIFY(FSabt->isActiveWindow());
        // After a pick, focus moves on to the contact's name field.
        QCOMPARE(focused(), FSabt->name);
        QCOMPARE(m_boxes->texts, QStringList());
    }

    void closingThePickerPicksNothing()
    {
        TestProgram program([](TestDatabase& db) { db.addGroup(1, QStringLiteral("یک")); });
        const int boxesBefore = MessageBox::shownCount();
        QRect outerGeometry;
        runPickerFromEmptyCode([&] {
            outerGeometry = FListGroup->frameGeometry();
            FListGroup->close();
        });
        // The layout gives the window's outer size, its frame included.
        QCOMPARE(outerGeometry, QRect(405, 199, 203, 477));
        // Closing keeps the text set before the run, leaves the code empty and returns focus to
        // the code field.
        QCOMPARE(FSabt->code->text(), QString());
        QCOMPARE(FSabt->ngroup->text(), Earlier);
        QCOMPARE(MessageBox::shownCount(), boxesBefore);
        QTRY_VERIFY(FSabt->isActiveWindow());
        QCOMPARE(focused(), FSabt->code);
    }

    void escapeAndTypingDoNothing()
    {
        TestProgram program([](TestDatabase& db) {
            db.addGroup(1, QStringLiteral("یک"));
            db.addGroup(2, QStringLiteral("دو"));
        });
        bool stillOpen = false;
        runPickerFromEmptyCode([&] {
            press(Qt::Key_Escape);
            typeText(QStringLiteral("ab"));
            press(Qt::Key_Delete);
            // Read before the callback closes the picker itself; Escape, typed text and Delete
            // must neither end the run nor set a modal result.
            stillOpen = FListGroup->isVisible() && FListGroup->ModalResult() == Form::mrNone;
            FListGroup->close();
        });
        QVERIFY(stillOpen);
        // The keys must not leave the group table editing or inserting, nor change the stored
        // rows.
        QCOMPARE(DM->TableGroup->state(), Dataset::State::Browse);
        QCOMPARE(program.store().rows(QStringLiteral("SELECT Code, Name FROM Grp")),
                 QStringList({"1|یک", "2|دو"}));
        QCOMPARE(FSabt->code->text(), QString());
        QCOMPARE(m_boxes->texts, QStringList());
    }

    void enterOnEmptyTableFailsWithoutChange()
    {
        TestProgram program;
        runPickerFromEmptyCode([] { press(Qt::Key_Return); });
        // Enter on an empty table turns an empty code into an integer and fails; the error shows
        // as a critical box and both fields stay as they were.
        QCOMPARE(m_boxes->texts, QStringList{QStringLiteral("'' is not a valid integer value")});
        QCOMPARE(m_boxes->icons.value(0), QMessageBox::Critical);
        QCOMPARE(FSabt->code->text(), QString());
        QCOMPARE(FSabt->ngroup->text(), Earlier);
    }
};

PROGRAM_TEST_MAIN(GroupPickerTest)
#include "tst_grouppicker.moc"
