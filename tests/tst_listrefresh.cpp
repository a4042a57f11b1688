#include "browse/UnitSearch.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/BitBtn.h"
#include "widgets/FileDialog.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <memory>

using namespace BrowseDriver;

namespace {

const QString BringingUpToDate = QStringLiteral("در حال به‌روز کردن فهرست…");

void fillStore(TestDatabase& store)
{
    store.addGroup(1, QStringLiteral("دوستان"));
    store.addGroup(2, QStringLiteral("همکاران"));
    store.addContact(1, QStringLiteral("الف"), {QStringLiteral("111")});
    store.addContact(1, QStringLiteral("ب"), {QStringLiteral("222")});
    store.addContact(2, QStringLiteral("پ"), {QStringLiteral("333")});
}

QLabel* updatingNote()
{
    return FormSearch->findChild<QLabel*>(QStringLiteral("UpdatingNote"));
}

QLabel* emptyNote()
{
    return FormSearch->findChild<QLabel*>(QStringLiteral("EmptyNote"));
}

QStringList shownNames()
{
    return columnTexts(FormSearch->DBGrid1, 2);
}

// The name in the grid's current row.
QString currentName()
{
    const int row = currentRow(FormSearch->DBGrid1);
    return row < 0 ? QString() : shownNames().value(row);
}

void goToRowShowing(const QString& name)
{
    DBGrid* grid = FormSearch->DBGrid1;
    grid->setFocus();
    const int target = int(shownNames().indexOf(name));
    QVERIFY2(target >= 0, qPrintable(name));
    while (currentRow(grid) < target)
        QTest::keyClick(grid, Qt::Key_Down);
    while (currentRow(grid) > target)
        QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(currentName(), name);
}

// The grid shows the rows it showed, says they are being brought up to date, and does
// not say that nothing was found.
void checkOldRowsShownWithTheNote(const QStringList& oldNames, const QString& current)
{
    QCOMPARE(shownNames(), oldNames);
    QVERIFY(!updatingNote()->isHidden());
    QCOMPARE(updatingNote()->text(), BringingUpToDate);
    QVERIFY(emptyNote()->isHidden());
    if (!current.isNull())
        QCOMPARE(currentName(), current);
}

// Then the new rows come, and the note goes.
void checkNewRowsShown(const QStringList& newNames, const QString& current)
{
    QTRY_VERIFY_WITH_TIMEOUT(updatingNote()->isHidden(), 30000);
    QCOMPARE(shownNames(), newNames);
    // Now an empty grid is an answer.
    QCOMPARE(emptyNote()->isHidden(), !newNames.isEmpty());
    if (!current.isNull())
        QCOMPARE(currentName(), current);
}

} // namespace

// The lists keep the rows they show while they are read again, after a change of this
// program's or another's, and say so; the window's thread never steps the statement.
class ListRefreshTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<BoxWatcher> m_boxes;

    // The search window listing every contact by row, then back to the main window.
    static void listEveryContactAndGoBack(const QString& current)
    {
        openSearchWindow();
        QTest::mouseClick(FormSearch->BitBtn4, Qt::LeftButton);
        waitForSearchResult();
        QCOMPARE(shownNames(), QStringList({"الف", "ب", "پ"}));
        goToRowShowing(current);
        QTest::keyClick(FormSearch, Qt::Key_Escape);
        QVERIFY(!FormSearch->isVisible());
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

    // The very first search command shows the group result the window starts with, read
    // off the window's thread as it is first shown, with the note meanwhile; the name
    // result it runs again is read on a thread of its own, and the grid says nothing of it.
    void firstSearchCommandReadsTheNameResultElsewhere()
    {
        FormMain->Show();
        FormMain->Label5Click();
        QVERIFY(FormSearch->isVisible());
        QVERIFY(DM->QuerySearch->isRefreshing());
        QVERIFY(!DM->QuerySearch->Active());
        QVERIFY(DM->ADOQuery2->isRefreshing());
        QVERIFY(updatingNote()->isVisible());
        QTRY_VERIFY(!DM->ADOQuery2->isRefreshing());
        QStringList shown = shownNames();
        shown.sort();
        QCOMPARE(shown, QStringList({"الف", "ب", "پ"}));
        QVERIFY(updatingNote()->isHidden());
        QTRY_VERIFY(!DM->QuerySearch->isRefreshing());
        QCOMPARE(DM->QuerySearch->RecordCount(), 3);
        QTest::mouseClick(FormSearch->BitBtn3, Qt::LeftButton);
        waitForSearchResult();
        QCOMPARE(shownNames(), QStringList({"الف", "ب", "پ"}));
    }

    void searchCommandAfterAnotherDesksChange()
    {
        listEveryContactAndGoBack(QStringLiteral("ب"));
        m_program->store().exec(QStringLiteral("UPDATE Phone SET Name = 'ب۲' WHERE Row = 2"));
        m_program->store().addContact(2, QStringLiteral("ت"));
        FormMain->Label5Click();
        checkOldRowsShownWithTheNote({"الف", "ب", "پ"}, QStringLiteral("ب"));
        checkNewRowsShown({"الف", "ب۲", "پ", "ت"}, QStringLiteral("ب۲"));
    }

    // Keys typed while the contacts are read again: the rows shown stay, and the last
    // key's result comes.
    void keysTypedWhileTheContactsAreReadAgain()
    {
        listEveryContactAndGoBack(QStringLiteral("الف"));
        FormMain->Label5Click();
        QVERIFY(!DM->QuerySearch->isRefreshing());
        m_program->store().addContact(2, QStringLiteral("پپ"));
        FormSearch->ESearch->setFocus();
        for (const QString& key : {QStringLiteral("پ"), QStringLiteral("پ")}) {
            QTest::sendKeyEvent(QTest::Press, FormSearch->ESearch, Qt::Key_unknown, key, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, FormSearch->ESearch, Qt::Key_unknown, key, Qt::NoModifier);
        }
        QCOMPARE(FormSearch->ESearch->text(), QStringLiteral("پپ"));
        checkOldRowsShownWithTheNote({"الف", "ب", "پ"}, QString());
        checkNewRowsShown({"پپ"}, QStringLiteral("پپ"));
    }

    // The entry window's OK after an edit or a delete chosen in the search window's name
    // or group result: the result is read again while it shows its rows.
    void entryWindowOkKeepsTheRowsUntilTheNewAreIn_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<bool>("deleting");
        for (const bool byGroup : {false, true}) {
            const char* result = byGroup ? "group result" : "name result";
            QTest::addRow("%s, edit", result) << byGroup << false;
            QTest::addRow("%s, delete", result) << byGroup << true;
        }
    }

    void entryWindowOkKeepsTheRowsUntilTheNewAreIn()
    {
        QFETCH(bool, byGroup);
        QFETCH(bool, deleting);
        openSearchWindow();
        LabeledEdit* edit = byGroup ? FormSearch->EditSearchCode : FormSearch->ESearch;
        edit->setFocus();
        typeKeyByKey(edit, byGroup ? QStringLiteral("دوست") : QStringLiteral("ب"));
        const QStringList before = byGroup ? QStringList{"الف", "ب"} : QStringList{"ب"};
        QCOMPARE(shownNames(), before);
        goToRowShowing(QStringLiteral("ب"));

        bool ran = false;
        duringModalRun(FSabt, [&] {
            ran = true;
            if (deleting) {
                MessageBox::setNextAnswer(QMessageBox::Yes);
                QTest::mouseClick(FSabt->BitBtn3, Qt::LeftButton);
            } else {
                FSabt->name->setText(QStringLiteral("بب"));
                QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
            }
        });
        QTest::keyClick(FormSearch->DBGrid1, deleting ? Qt::Key_Delete : Qt::Key_Return);
        QVERIFY(ran);
        QVERIFY(!FSabt->isVisible());
        checkOldRowsShownWithTheNote(before, QStringLiteral("ب"));
        if (deleting)
            checkNewRowsShown(byGroup ? QStringList{"الف"} : QStringList{}, QString());
        else
            checkNewRowsShown(byGroup ? QStringList{"الف", "بب"} : QStringList{"بب"}, QStringLiteral("بب"));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Row")),
                 deleting ? QStringList({"الف", "پ"}) : QStringList({"الف", "بب", "پ"}));
    }

    // An import through the tools menu: the lists are read again while they show their rows.
    void importKeepsTheRowsUntilTheNewAreIn()
    {
        listEveryContactAndGoBack(QStringLiteral("پ"));
        QFile card(m_program->store().folder() + QStringLiteral("/new.vcf"));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مریم\r\nTEL;TYPE=CELL:0935\r\nEND:VCARD\r\n");
        card.close();
        QAction* import = nullptr;
        for (QAction* action : FormMain->Tools->menu()->actions()) {
            if (action->text() == QStringLiteral("آوردن نشانی‌ها از vCard…"))
                import = action;
        }
        QVERIFY(import);
        FileDialog::setNextAnswer(card.fileName());
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const int tableRows = DM->TableSabt->RecordCount();
        import->trigger();
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{"4"});
        QVERIFY(DM->QuerySearch->isRefreshing());
        FormMain->Label5Click();
        checkOldRowsShownWithTheNote({"الف", "ب", "پ"}, QStringLiteral("پ"));
        checkNewRowsShown({"الف", "ب", "پ", "مریم"}, QStringLiteral("پ"));
        // The entry window's table, which no grid shows, has the new contact too.
        QTRY_COMPARE(DM->TableSabt->RecordCount(), tableRows + 1);
    }
};

PROGRAM_TEST_MAIN(ListRefreshTest)
#include "tst_listrefresh.moc"
