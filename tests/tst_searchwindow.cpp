/*
 * Drives the contact search window through its real widgets to check name and group searches, grid
 * ordering, the detail texts under the grid, number menus, opening contacts for editing or
 * deletion, and printing. Before each test function, init builds a fresh program whose store
 * fillStore seeds with nine contacts in four groups, then opens the search window. After it,
 * cleanup tears everything down and fails the test if the box watcher still holds the text of any
 * message box. Searches are typed key by key through search, and results are read back from grid
 * columns 0 to 3 (row, group code, name, home number) with the BrowseDriver helpers. Entry windows
 * and print previews run modally, so tests register a callback that runs inside that modal run
 * before it ends.
 */
#include "browse/ContactCardDialog.h"
#include "browse/NumberMenu.h"
#include "browse/UnitSearch.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "mainwindow/UnitMain.h"
#include "search/ContactIndex.h"
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/QueryDataset.h"
#include "store/Snapshot.h"
#include "store/TableDataset.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/BitBtn.h"
#include "widgets/DBText.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <tuple>

using namespace BrowseDriver;

namespace {

// Behram is the only seeded contact with every detail field filled, so tests search for this name
// and compare details against BehramDetails.
const QString Behram = QStringLiteral("بهرام");
// Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3.
const QStringList BehramDetails = {
    QStringLiteral("221"),    QStringLiteral("331"),   QStringLiteral("441"),
    QStringLiteral("0912"),   QStringLiteral("تهران"), QStringLiteral("ایران خودرو"),
    QStringLiteral("021"),    QStringLiteral("1234"),  QStringLiteral("خیابان آزادی"),
    QStringLiteral("کوچه 5"), QStringLiteral("پلاک 7")};
// This is a prefix of group 1's name only, so a group search for it lists exactly the three
// contacts of group 1, each with code ۱.
const QString GroupOneText = QStringLiteral("خانو");

// Rows in this order, Row 1 to 9: names from all over the Persian alphabet, one with
// the Arabic yeh in a group that does not exist, one with a quote in a group with a quote.
void fillStore(TestDatabase& store)
{
    // Groups get codes 1 to 4. Contacts get rows in the order they are added, so Behram is Row 1,
    // and this order is the one the in-row-order show-all button lists.
    store.addGroup(1, QStringLiteral("خانواده"));
    store.addGroup(2, QStringLiteral("دوستان"));
    store.addGroup(3, QStringLiteral("همکاران"));
    store.addGroup(4, QStringLiteral("Bob's"));
    // Only this contact is given details. The others have a name alone, so their detail texts and
    // home column show empty.
    store.addContact(1, Behram, BehramDetails);
    store.addContact(1, QStringLiteral("پروین"));
    store.addContact(2, QStringLiteral("تینا"));
    store.addContact(2, QStringLiteral("احمد"));
    store.addContact(3, QStringLiteral("کاظم"));
    store.addContact(3, QStringLiteral("گلی"));
    store.addContact(1, QStringLiteral("لیلا"));
    // Code 9 has no Grp row, which is why the empty and percent group searches list eight contacts
    // while the name searches list nine.
    store.addContact(9, QStringLiteral("علي"));
    // The group name and this contact's name both hold a quote. The quote and typed-statement rows
    // of the search tests rely on them.
    store.addContact(4, QStringLiteral("O'Neil"));
}

// Splits on single spaces and drops empty parts, so names("") gives an empty list. Expected names
// therefore cannot themselves contain a space.
QStringList names(const char* spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Takes the links the program hands to the desktop, in place of a phone program.
class LinkCatcher : public QObject
{
    Q_OBJECT

public:
    // Every link handed over, in arrival order. The number menu test reads the first entry as the
    // tel link and the second as the sms link.
    QList<QUrl> links;

public slots:
    // Registered by its slot name "open" through QDesktopServices::setUrlHandler, so it must stay
    // a slot taking a QUrl.
    void open(const QUrl& link) { links << link; }
};

// The search window: searching while typing by name and by group name, what grid
// and detail texts show, and the contact the grid shows opened, changed, deleted
// and printed.
class SearchWindowTest : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and destroyed in cleanup, so every test function and every data row starts
    // from the nine seeded contacts.
    std::unique_ptr<TestProgram> m_program;
    // Records the text of each message box shown. A test that expects a box must clear the texts,
    // or cleanup fails.
    std::unique_ptr<BoxWatcher> m_boxes;

    // Clears the edit first so the typed text replaces, rather than extends, any earlier search,
    // then types one key at a time so the window reacts to each key as it does for a user.
    static void search(LabeledEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->clear();
        typeKeyByKey(edit, text);
        // An empty edit is searched for when a key is released in it.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
    }

    // Every contact's Row, Code, Name and Home, then every group's Code and Name. Comparing this
    // before and after a search proves the search wrote nothing, for example that a typed delete
    // statement removed no row.
    QStringList storedRows() const
    {
        return m_program->store().rows(
                   QStringLiteral("SELECT Row, Code, Name, Home FROM Phone ORDER BY Row")) +
               m_program->store().rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_"));
    }

    // The grid's current contact opened with key, with a check run inside the entry
    // window's modal run; the run is then ended unless the check ended it.
    static void openFromGrid(Qt::Key key, Qt::KeyboardModifiers modifiers, const std::function<void()>& check)
    {
        // Registered before the key is pressed, because a key that opens the entry window does not
        // return from keyClick until that window's modal run ends.
        duringModalRun(FSabt, check);
        QTest::keyClick(FormSearch->DBGrid1, key, modifiers);
        // A key that opens nothing leaves the check to run here, with the window hidden.
        QCoreApplication::processEvents();
    }

    // Clicks the title of a column of the grid, as the user does.
    static void clickTitle(int column)
    {
        // The point is the middle of the column's title in viewport coordinates, so it stays right
        // when the header is scrolled or laid out right to left.
        QHeaderView* titles = FormSearch->DBGrid1->horizontalHeader();
        const int middle = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
        const QPoint at(middle, titles->height() / 2);
        // Guards against clicking a neighbouring title if the computed point falls outside the
        // intended section.
        QCOMPARE(titles->logicalIndexAt(at), column);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    static QString currentName()
    {
        // Name column text of the grid's current row. QStringList::value gives an empty string for
        // row -1, when nothing is current.
        return columnTexts(FormSearch->DBGrid1, 2).value(currentRow(FormSearch->DBGrid1));
    }

    // Null when no popup is open, which is how the test shows that a name cell offers no menu.
    static QMenu* shownMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    static QStringList menuTexts(const QMenu* menu)
    {
        QStringList texts;
        for (const QAction* action : menu->actions())
            texts << action->text();
        return texts;
    }

    // Clicks the menu's item of that text, as the user does.
    static void choose(QMenu* menu, const QString& text)
    {
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        const auto item = std::find_if(actions.begin(), actions.end(),
                                       [&](const QAction* action) { return action->text() == text; });
        QVERIFY2(item != actions.end(), qPrintable(text));
        // Clicks at the item's centre, so the menu's own mouse handling triggers the action as it
        // would for the user.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(*item).center());
        // The menu closes only after its mouse handling runs, so this waits for that instead of
        // checking at once.
        QTRY_VERIFY(!menu->isVisible());
    }

    static QStringList reversed(QStringList texts)
    {
        // The list is taken by value, so the caller's expected order stays as it was.
        std::reverse(texts.begin(), texts.end());
        return texts;
    }

    // Home number shown beside the first grid row with that name, or an empty string when the name
    // is not shown. For example, with Behram listed it gives 221.
    static QString rowOf(const QString& name)
    {
        const QStringList shown = columnTexts(FormSearch->DBGrid1, 2);
        const int row = int(shown.indexOf(name));
        return row < 0 ? QString() : columnTexts(FormSearch->DBGrid1, 3).value(row);
    }

private slots:
    void init()
    {
        // The program gets fillStore so the store is seeded before the search window opens and
        // reads it.
        m_program = std::make_unique<TestProgram>(fillStore);
        m_boxes = std::make_unique<BoxWatcher>();
        openSearchWindow();
    }

    void cleanup()
    {
        // The texts are copied, and both resets done, before the check. A failing QVERIFY returns
        // at once, and the program must not outlive this test whatever the outcome.
        const QStringList boxes = m_boxes->texts;
        m_boxes.reset();
        m_program.reset();
        // No box came up unasked for, an error box least of all.
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    }

    // Expected names are in the order the window lists them. The rows cover Persian collation, the
    // Arabic and Persian yeh, LIKE wildcards, and quotes that must neither break the statement nor
    // change the store.
    void nameSearchListsMatchesInPersianOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("alef: laam before kaaf") << QStringLiteral("ا") << names("احمد بهرام تینا کاظم لیلا");
        QTest::newRow("Persian yeh finds the Arabic one; pe after be, gaaf after kaaf")
            << QStringLiteral("ی") << names("پروین تینا علي گلی لیلا");
        // Empty text lists all nine contacts, including the one whose group does not exist. The
        // Latin name sorts after every Persian one.
        QTest::newRow("empty text: every contact")
            << QString() << names("احمد بهرام پروین تینا علي کاظم گلی لیلا O'Neil");
        QTest::newRow("percent is a wildcard")
            << QStringLiteral("%") << names("احمد بهرام پروین تینا علي کاظم گلی لیلا O'Neil");
        QTest::newRow("underscore is a wildcard") << QStringLiteral("O_N") << names("O'Neil");
        QTest::newRow("a lone quote is a character") << QStringLiteral("'") << names("O'Neil");
        QTest::newRow("a name with a quote") << QStringLiteral("O'Neil") << names("O'Neil");
        // Besides finding nothing, this row and the next must leave the store unchanged, which
        // storedRows checks after the search.
        QTest::newRow("statement typed in") << QStringLiteral("'); delete from phone; --") << QStringList();
        QTest::newRow("condition typed in") << QStringLiteral("' or '1'='1") << QStringList();
        QTest::newRow("nothing matches") << QStringLiteral("xyz") << QStringList();
    }

    void nameSearchListsMatchesInPersianOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        const QStringList before = storedRows();

        search(FormSearch->ESearch, typed);

        // The edit keeps exactly what was typed, quotes and wildcards included.
        QCOMPARE(FormSearch->ESearch->text(), typed);
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), listed);
        // A result's first row becomes current, while an empty result leaves no current row (-1).
        QCOMPARE(currentRow(FormSearch->DBGrid1), listed.isEmpty() ? -1 : 0);
        QCOMPARE(storedRows(), before);
    }

    // Codes are column 1 texts in Persian digits, one per listed contact and in the same order.
    // The empty and wildcard rows leave out the contact whose group 9 has no Grp row.
    void groupSearchListsContactsOfMatchingGroups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("part of a group's name")
            << GroupOneText << names("۱ ۱ ۱") << names("بهرام پروین لیلا");
        QTest::newRow("middle of a name") << QStringLiteral("ست") << names("۲ ۲") << names("احمد تینا");
        QTest::newRow("empty text: every contact of an existing group")
            << QString() << names("۲ ۱ ۱ ۲ ۳ ۳ ۱ ۴") << names("احمد بهرام پروین تینا کاظم گلی لیلا O'Neil");
        QTest::newRow("percent is a wildcard") << QStringLiteral("%") << names("۲ ۱ ۱ ۲ ۳ ۳ ۱ ۴")
                                               << names("احمد بهرام پروین تینا کاظم گلی لیلا O'Neil");
        QTest::newRow("a quote in the group's name")
            << QStringLiteral("b's") << names("۴") << names("O'Neil");
        QTest::newRow("statement typed in")
            << QStringLiteral("'); delete from grp; --") << QStringList() << QStringList();
        // Group search matches group names only, so typing the code of group 1 finds nothing.
        QTest::newRow("a group code is not a group name")
            << QStringLiteral("1") << QStringList() << QStringList();
    }

    void groupSearchListsContactsOfMatchingGroups()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, listed);
        const QStringList before = storedRows();

        search(FormSearch->EditSearchCode, typed);

        // The group code column is checked alongside the names, since the group result shows codes
        // rather than group names.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 1), codes);
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), listed);
        QCOMPARE(storedRows(), before);
    }

    void gridAndDetailsFollowTheLatestKindOfSearch()
    {
        // On first display the details describe the contact the grid highlights.
        QCOMPARE(FormSearch->DBGrid1->dataSource(), DM->DataSource1);
        // Arrow keys move the current row down to Behram, so the details are checked after the
        // user's own navigation.
        const int behramRow = int(columnTexts(FormSearch->DBGrid1, 2).indexOf(Behram));
        QVERIFY(behramRow >= 0);
        FormSearch->DBGrid1->setFocus();
        for (int row = 0; row < behramRow; ++row)
            QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Down);
        // Only Behram has a mobile number, so 0912 shows that the details follow the current row.
        QCOMPARE(shownText(FormSearch->DBText1), QStringLiteral("0912"));

        // Each step types into one edit, then states the source the grid and details must use, the
        // grid's name field, and the first name and its mobile number.
        struct Step
        {
            LabeledEdit* edit;
            QString typed;
            DataSource* source;
            QString nameField;
            QString firstName;
            QString firstMobil;
        };
        // A name search binds the grid to DataSourceSearch, and a group search binds it to
        // DataSource1 with the joined Phone.Name field. The first contact of the first step has no
        // mobile, so its detail shows empty. The last step switches back to show that the binding
        // follows the latest search, not the first.
        const QList<Step> steps = {
            {FormSearch->ESearch, QStringLiteral("ین"), DM->DataSourceSearch, QStringLiteral("Name"),
             QStringLiteral("پروین"), QString()},
            {FormSearch->EditSearchCode, GroupOneText, DM->DataSource1, QStringLiteral("Phone.Name"), Behram,
             QStringLiteral("0912")},
            {FormSearch->ESearch, QStringLiteral("بهر"), DM->DataSourceSearch, QStringLiteral("Name"), Behram,
             QStringLiteral("0912")},
        };
        for (const Step& step : steps) {
            search(step.edit, step.typed);
            QCOMPARE(FormSearch->DBGrid1->dataSource(), step.source);
            // All three sampled detail texts must move with the grid. One left on the other source
            // would show a different contact.
            for (DBText* text : {FormSearch->DBText1, FormSearch->DBText5, FormSearch->DBText8})
                QCOMPARE(text->dataSource(), step.source);
            QCOMPARE(FormSearch->DBGrid1->column(1).fieldName, QStringLiteral("Code"));
            QCOMPARE(FormSearch->DBGrid1->column(2).fieldName, step.nameField);
            QCOMPARE(columnTexts(FormSearch->DBGrid1, 2).value(0), step.firstName);
            QCOMPARE(shownText(FormSearch->DBText1), step.firstMobil);
        }
        // The group's name itself is shown nowhere; the group code is.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 1), QStringList{QStringLiteral("۱")});
        // After the last step Behram alone is listed and current, so postcode and third address
        // show his values.
        QCOMPARE(shownText(FormSearch->DBText5), QStringLiteral("1234"));
        QCOMPARE(shownText(FormSearch->DBText8), QStringLiteral("پلاک 7"));
    }

    // The area under the grid: each caption, in the area's own wording, beside the
    // text of its field in the current contact.
    void detailAreaShowsEachFieldBesideItsCaption()
    {
        // This name prefix matches Behram alone, leaving him current.
        search(FormSearch->ESearch, QStringLiteral("بهر"));
        // Each entry names a label, its caption, the detail text beside it, and the BehramDetails
        // entry it must show. The index follows the field order listed above that constant, for
        // example 3 is Mobil and 7 is Postcod.
        const QList<std::tuple<QString, QString, QString, QString>> details{
            {"Label2", "موبايل :", "DBText1", BehramDetails[3]},
            {"Label3", "کارخانه :", "DBText2", BehramDetails[5]},
            {"Label4", "شهر :", "DBText3", BehramDetails[4]},
            {"Label5", "کد شهر :", "DBText4", BehramDetails[6]},
            {"Label6", "کدپستي :", "DBText5", BehramDetails[7]},
            {"Label7", "آدرس 1 :", "DBText6", BehramDetails[8]},
            {"Label8", "آدرس 2 :", "DBText7", BehramDetails[9]},
            {"Label9", "آدرس 3 :", "DBText8", BehramDetails[10]},
        };
        for (const auto& [labelName, caption, textName, shown] : details) {
            QCOMPARE(FormSearch->findChild<QLabel*>(labelName)->text(), caption);
            QCOMPARE(shownText(FormSearch->findChild<DBText*>(textName)), shown);
        }
    }

    // A key closes the result and opens it for the new text; the grid is laid out anew
    // for those two alone, not for the binding and columns the window sets again to
    // what they already are.
    void oneKeyResetsTheGridOnlyForItsResult()
    {
        // Starts from an open alef result, so the next key replaces an existing result instead of
        // opening the first one.
        search(FormSearch->ESearch, QStringLiteral("ا"));
        // The spies are created after the first search, so only resets caused by the next key are
        // counted.
        QSignalSpy gridResets(FormSearch->DBGrid1->model(), &QAbstractItemModel::modelReset);
        QSignalSpy resultResets(DM->QuerySearch, &Dataset::snapshotReset);
        // Alef followed by this letter matches a single name.
        typeKeyByKey(FormSearch->ESearch, QStringLiteral("ح"));
        // The new rows take the place of the old at once: one reset.
        QCOMPARE(resultResets.count(), 1);
        // The grid's model may reset only as often as the result does, so rebinding the same
        // source and columns must not reset it again.
        QCOMPARE(gridResets.count(), resultResets.count());
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), names("احمد"));
    }

    void nameSearchIsKeptAndRunAgainByTheMainWindowsSearchCommand()
    {
        search(FormSearch->ESearch, QStringLiteral("O'N"));
        // The typed quote is doubled inside the LIKE literal. Rows are ordered by name ignoring
        // case, with Row as the tie-breaker.
        QCOMPARE(DM->QuerySearch->SQL.lines(),
                 QStringList({QStringLiteral("select * from phone where (name like '%O''N%')"),
                              QStringLiteral("order by name collate nocase, row")}));
        // The first line of the statement is kept apart so the main window's search command can
        // run the name search again.
        QCOMPARE(SearchStatementFirstLine, DM->QuerySearch->SQL.lines().first());
        // A second search replaces what is kept, so the rerun below must use alef, not O'N.
        search(FormSearch->ESearch, QStringLiteral("ا"));

        // Escape in the grid hides the search window and leaves the main window showing.
        QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Escape);
        QVERIFY(!FormSearch->isVisible());
        QVERIFY(FormMain->isVisible());

        // Added while the window is hidden, so finding it later proves the search was run again
        // rather than shown from memory.
        m_program->store().addContact(2, QStringLiteral("امید"));
        FormMain->Label5Click();
        QVERIFY(FormSearch->isVisible());
        // The rerun search finishes asynchronously, so the grid is read only after waiting for its
        // result.
        waitForSearchResult();
        QCOMPARE(FormSearch->ESearch->text(), QStringLiteral("ا"));
        QCOMPARE(FormSearch->DBGrid1->dataSource(), DM->DataSourceSearch);
        // The new contact appears among the alef names in Persian order.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), names("احمد امید بهرام تینا کاظم لیلا"));

        // BitBtn1 closes the window back to the main window, just as Escape does.
        FormSearch->BitBtn1->click();
        QVERIFY(!FormSearch->isVisible());
        QVERIFY(FormMain->isVisible());
    }

    // BitBtn4 lists in row order and BitBtn3 by name. The rows column gives each contact's Row in
    // Persian digits, for example the first by name is Row 4.
    void showAllButtonsListEveryContact_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("in row order")
            << QStringLiteral("BitBtn4") << names("بهرام پروین تینا احمد کاظم گلی لیلا علي O'Neil")
            << names("۱ ۲ ۳ ۴ ۵ ۶ ۷ ۸ ۹");
        QTest::newRow("by name") << QStringLiteral("BitBtn3")
                                 << names("احمد بهرام پروین تینا علي کاظم گلی لیلا O'Neil")
                                 << names("۴ ۱ ۲ ۳ ۸ ۵ ۶ ۷ ۹");
    }

    void showAllButtonsListEveryContact()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, rows);
        // Also from the group-search result: the list asked for comes into the grid.
        search(FormSearch->EditSearchCode, GroupOneText);

        // Buttons are found by object name, as the data rows give them.
        FormSearch->findChild<BitBtn*>(button)->click();

        // Either button puts the grid back on the name search's source, even when it showed a
        // group result.
        QCOMPARE(FormSearch->DBGrid1->dataSource(), DM->DataSourceSearch);
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), listed);
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 0), rows);
        // Row and group code are the program's numbers, in Persian digits; a stored
        // telephone number keeps the digits it was typed in.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 1).value(int(listed.indexOf(Behram))), QStringLiteral("۱"));
        // The home column shows the text as stored, here Latin 221, unlike the program's own
        // numbers.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 3).value(int(listed.indexOf(Behram))), BehramDetails[0]);
        // After show-all, the kept first line is the statement with no name condition, so the main
        // window would rerun that list.
        QCOMPARE(SearchStatementFirstLine, QStringLiteral("select * from phone "));
    }

    // A click on a column's title orders the shown result by that column: names as the
    // show-all button orders them, numbers by their digits in any digit set, rows by
    // value; a second click reverses, and a new search or button lists in its own order.
    void columnTitlesSortTheShownResult()
    {
        // Adds three contacts whose home numbers use Latin, Persian and Arabic-Indic digits,
        // making 12 contacts in all.
        TestDatabase& store = m_program->store();
        // A single detail fills Home, the first field in the order given above BehramDetails.
        store.addContact(2, QStringLiteral("ژاله"), {QStringLiteral("۰۲۱-۸۸۰۰")});
        store.addContact(2, QStringLiteral("آرش"), {QStringLiteral("021-7700")});
        store.addContact(3, QStringLiteral("یاسمن"), {QStringLiteral("٠٢١-٩٩")});
        DBGrid* grid = FormSearch->DBGrid1;
        // The two buttons' listings give the expected name order and row order for the title
        // clicks below.
        FormSearch->BitBtn3->click();
        waitForSearchResult();
        const QStringList byName = columnTexts(grid, 2);
        FormSearch->BitBtn4->click();
        waitForSearchResult();
        const QStringList byRow = columnTexts(grid, 2);
        const QStringList rows = columnTexts(grid, 0);
        QCOMPARE(rows.size(), 12);
        // The two orders must differ, or sorting by name would pass without doing anything.
        QVERIFY(byName != byRow);

        grid->setFocus();
        // Moves off the first row, so the check is that the current contact, not the current row
        // number, survives the sort.
        QTest::keyClick(grid, Qt::Key_Down);
        const QString chosen = currentName();
        clickTitle(2);
        QCOMPARE(columnTexts(grid, 2), byName);
        QCOMPARE(currentName(), chosen);
        // The row indicator still marks it.
        QCOMPARE(grid->model()->headerData(grid->currentIndex().row(), Qt::Vertical).toString(),
                 QStringLiteral("▶"));
        // Section 2 is the name column, now marked as the sort column.
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 2);
        clickTitle(2);
        QCOMPARE(columnTexts(grid, 2), reversed(byName));
        QCOMPARE(grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

        // Rows 10 to 12 come after 9, as numbers do.
        clickTitle(0);
        // Sorted as numbers, rows 10 to 12 follow 9, whereas a text sort would put 10 after 1, so
        // the row order equals the show-all row order.
        QCOMPARE(columnTexts(grid, 0), rows);
        clickTitle(0);
        QCOMPARE(columnTexts(grid, 0), reversed(rows));

        // Home is empty for the eight seeded contacts without details, and those sort first. The
        // four numbers compare by their digit sequences in any digit set: 0217700, 0218800, 02199,
        // then 221. As plain numbers, 221 would come first.
        clickTitle(3);
        const QStringList byDigits{QStringLiteral("021-7700"), QStringLiteral("۰۲۱-۸۸۰۰"),
                                   QStringLiteral("٠٢١-٩٩"), BehramDetails[0]};
        QCOMPARE(columnTexts(grid, 3), QStringList(8, QString()) + byDigits);

        // The show-all buttons and a new search keep their own orders.
        FormSearch->BitBtn3->click();
        waitForSearchResult();
        QCOMPARE(columnTexts(grid, 2), byName);
        // -1 means no sort indicator: a show-all listing drops the title sort and keeps its own
        // order.
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), -1);
        clickTitle(2);
        clickTitle(2);
        // Two clicks give the descending order, and the next button press must still restore plain
        // row order.
        QCOMPARE(columnTexts(grid, 2), reversed(byName));
        FormSearch->BitBtn4->click();
        waitForSearchResult();
        QCOMPARE(columnTexts(grid, 2), byRow);

        // The group search's result sorts as well, by the contact's name.
        search(FormSearch->EditSearchCode, QStringLiteral("ان"));
        // The group result stays on DataSource1 while it is sorted.
        QCOMPARE(grid->dataSource(), DM->DataSource1);
        QStringList members = columnTexts(grid, 2);
        // The typed text is in the names of groups 1, 2 and 3 but not 4. Their 3, 4 and 3 members,
        // including the added ones, make 10.
        QCOMPARE(members.size(), 10);
        clickTitle(2);
        QStringList membersByName = byName;
        // The expected order is the show-all name order filtered down to the group result's
        // members.
        membersByName.removeIf([&](const QString& name) { return !members.contains(name); });
        QCOMPARE(columnTexts(grid, 2), membersByName);
    }

    // A search that finds nothing says so where the grid's rows would be.
    void emptyResultSaysSo()
    {
        // The note is a child of the grid, found by object name.
        auto* note = FormSearch->DBGrid1->findChild<QLabel*>(QStringLiteral("EmptyNote"));
        QVERIFY(note);
        search(FormSearch->ESearch, QStringLiteral("ب"));
        QVERIFY(!note->isVisible());
        // A name absent from the store empties the grid, and the note appears.
        search(FormSearch->ESearch, QStringLiteral("بخخ"));
        QCOMPARE(FormSearch->DBGrid1->model()->rowCount(), 0);
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("هیچ مخاطبی پیدا نشد"));
        // An unknown group name empties a group result, which shows the same note.
        search(FormSearch->EditSearchCode, QStringLiteral("ناشناس"));
        QVERIFY(note->isVisible());
        // Group 1's result has rows again, so the note hides.
        search(FormSearch->EditSearchCode, GroupOneText);
        QVERIFY(!note->isVisible());
    }

    // A number copied from the grid is the number as stored: pasted into the name
    // search, it finds its contact.
    void copiedNumberFindsItsContact()
    {
        m_program->store().addContact(2, QStringLiteral("مینا"), {QStringLiteral("021-44001122")});
        FormSearch->BitBtn4->click();
        waitForSearchResult();
        DBGrid* grid = FormSearch->DBGrid1;
        const int mina = int(columnTexts(grid, 2).indexOf(QStringLiteral("مینا")));
        QVERIFY(mina >= 0);
        grid->setFocus();
        // The current cell is put on the home column, so the copy key takes that cell's text.
        grid->setCurrentIndex(grid->model()->index(mina, 3));
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The clipboard holds the number as stored, separators and all.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("021-44001122"));

        FormSearch->ESearch->setFocus();
        FormSearch->ESearch->clear();
        // Pasting is a key event in the edit, so it starts a search just as typing does.
        QTest::keyClick(FormSearch->ESearch, Qt::Key_V, Qt::ControlModifier);
        waitForSearchResult();
        QCOMPARE(columnTexts(grid, 2), QStringList{QStringLiteral("مینا")});
    }

    // The dialled form keeps only digits, written as Latin digits, and a plus standing before
    // every digit. It stops at an extension and is empty when no digit remains.
    void dialledForm_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dialled");
        QTest::newRow("separators") << QStringLiteral("021-4400 1122") << QStringLiteral("02144001122");
        QTest::newRow("country code")
            << QStringLiteral("+98 912 123 4567") << QStringLiteral("+989121234567");
        // The plus comes after a bracket yet before any digit, so it is kept.
        QTest::newRow("plus after a bracket") << QStringLiteral("(+98) 21 88") << QStringLiteral("+982188");
        QTest::newRow("Persian digits") << QStringLiteral("۰۹۱۲ ۱۲۳") << QStringLiteral("0912123");
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٠٢١-٩٩") << QStringLiteral("02199");
        // Digits after the x are the extension and are dropped.
        QTest::newRow("extension left out") << QStringLiteral("021-44 x12") << QStringLiteral("02144");
        QTest::newRow("Persian extension left out")
            << QStringLiteral("۸۸۰۰ داخلی ۱۲") << QStringLiteral("8800");
        // A plus after the first digit is dropped, while the digits around it stay.
        QTest::newRow("plus inside") << QStringLiteral("0912+3") << QStringLiteral("09123");
        // No digit at all, or a plus alone, gives an empty string, as the next row shows.
        QTest::newRow("no digit") << QStringLiteral("ندارد") << QString();
        QTest::newRow("plus alone") << QStringLiteral("+") << QString();
    }

    void dialledForm()
    {
        QFETCH(QString, number);
        QFETCH(QString, dialled);
        QCOMPARE(NumberMenu::dialledForm(number), dialled);
    }

    // A number's menu, on a grid cell or a detail text, copies the number, hands tel: and
    // sms: links with its digits to the desktop, and shows its contact as a QR code
    // that holds the contact's vCard.
    void numberMenuCallsTextsAndShowsTheCard()
    {
        // Home is written in Persian digits with separators, and mobile with a country code and
        // spaces. In the details list, home is the first field and mobile the fourth.
        const QString home = QStringLiteral("۰۲۱-۴۴۰۰ ۱۱۲۲");
        const QString mobile = QStringLiteral("+98 912 123 4567");
        m_program->store().addContact(2, QStringLiteral("مینا"), {home, QString(), QString(), mobile});
        LinkCatcher catcher;
        // tel and sms links go to the catcher instead of the desktop.
        for (const QString& scheme : {QStringLiteral("tel"), QStringLiteral("sms")})
            QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        // Runs on every exit, including the QSKIP and any failed check. It is declared after the
        // catcher, so the handlers are removed before the catcher is destroyed.
        const auto unset = qScopeGuard([] {
            QDesktopServices::unsetUrlHandler(QStringLiteral("tel"));
            QDesktopServices::unsetUrlHandler(QStringLiteral("sms"));
        });
        FormSearch->BitBtn4->click();
        waitForSearchResult();
        DBGrid* grid = FormSearch->DBGrid1;
        const int mina = int(columnTexts(grid, 2).indexOf(QStringLiteral("مینا")));
        // In row order this contact is the tenth, so a value above 0 also shows it is not simply
        // the first row.
        QVERIFY(mina > 0);

        // Right-clicked, the home number's cell offers its menu and makes its contact current.
        const QPoint cell = grid->visualRect(grid->model()->index(mina, 3)).center();
        // Sent straight to the grid's viewport with the cell centre's local and global positions,
        // as a right click would produce.
        QContextMenuEvent onCell(QContextMenuEvent::Mouse, cell, grid->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(grid->viewport(), &onCell);
        QMenu* menu = shownMenu();
        QVERIFY(menu);
        // Opening the menu also made this contact current, though the current row had been
        // elsewhere.
        QCOMPARE(currentName(), QStringLiteral("مینا"));
        // The empty text is the separator between the number items and the QR code item.
        QCOMPARE(menuTexts(menu),
                 QStringList({QStringLiteral("کپی شماره"), QStringLiteral("تماس با این شماره"),
                              QStringLiteral("فرستادن پیامک به این شماره"), QString(),
                              QStringLiteral("کد کیوآر مخاطب برای گوشی…")}));
        choose(menu, QStringLiteral("تماس با این شماره"));
        // The tel link holds the dialled form: Persian digits and separators become 02144001122.
        QCOMPARE(catcher.links, QList<QUrl>{QUrl(QStringLiteral("tel:02144001122"))});

        // The mobile number below the grid: a message, and the number copied as stored.
        QCOMPARE(FormSearch->DBText1->dataField(), QStringLiteral("Mobil"));
        // A point inside the detail text, with its global position computed the same way as for
        // the grid cell.
        QContextMenuEvent onText(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 FormSearch->DBText1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(FormSearch->DBText1, &onText);
        choose(shownMenu(), QStringLiteral("فرستادن پیامک به این شماره"));
        // value(1) is the second link caught, after the tel link.
        QCOMPARE(catcher.links.value(1), QUrl(QStringLiteral("sms:+989121234567")));
        QApplication::sendEvent(FormSearch->DBText1, &onText);
        choose(shownMenu(), QStringLiteral("کپی شماره"));
        // Copying from the detail text gives the mobile as stored, with its spaces and plus.
        QCOMPARE(QApplication::clipboard()->text(), mobile);

        // No menu on a name.
        const QPoint name = grid->visualRect(grid->model()->index(mina, 2)).center();
        QContextMenuEvent onName(QContextMenuEvent::Mouse, name, grid->viewport()->mapToGlobal(name));
        QApplication::sendEvent(grid->viewport(), &onName);
        // A right click on a name cell opens no popup at all.
        QVERIFY(!shownMenu());

        // Reuses the home cell's event to open that menu again, this time for the QR code item.
        QApplication::sendEvent(grid->viewport(), &onCell);
        choose(shownMenu(), QStringLiteral("کد کیوآر مخاطب برای گوشی…"));
        auto* dialog = FormSearch->findChild<ContactCardDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        const QByteArray card = dialog->card();
        // The vCard holds the full name. The mobile may be in its dialled or its stored form.
        QVERIFY(card.contains(QStringLiteral("FN:مینا").toUtf8()));
        QVERIFY(card.contains("+989121234567") || card.contains("+98 912 123 4567"));

        // What a phone's camera reads from the code shown is that card.
        const QString reader = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
        // Without zbarimg, only the card's text is checked, and the dialog is closed before
        // skipping.
        if (reader.isEmpty()) {
            dialog->close();
            QSKIP("zbarimg (zbar-tools) reads the code");
        }
        QTemporaryDir folder;
        const QString picture = folder.filePath(QStringLiteral("card.png"));
        // The code's pixmap is saved as PNG in a temporary folder removed when the folder goes out
        // of scope.
        QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("CardCode"))->pixmap().save(picture));
        QProcess read;
        // Asks zbarimg for the code's raw bytes alone, without a symbol-type prefix, so they can
        // be compared with the card byte for byte.
        read.start(reader,
                   {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), picture});
        QVERIFY(read.waitForFinished(30000));
        QCOMPARE(read.exitCode(), 0);
        const QByteArray decoded = read.readAllStandardOutput();
        // Only the first card.size() bytes are compared, so whatever the reader prints after the
        // data is ignored.
        QCOMPARE(decoded.left(card.size()), card);
        dialog->close();
    }

    // Edits are the entry window's edit texts: group code, name, then the eleven details, thirteen
    // in all. For an empty result the window opens with thirteen empty edits.
    void keysInTheGridOpenTheContactItShows_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("edits");
        const QStringList behram = QStringList{QStringLiteral("۱"), Behram} + BehramDetails;
        const QStringList empty(13);
        const int enter = Qt::Key_Return;
        const int del = Qt::Key_Delete;
        QTest::newRow("name, Enter") << false << Behram << enter << 0 << "edit" << behram;
        QTest::newRow("name, Delete") << false << Behram << del << 0 << "delete" << behram;
        QTest::newRow("name, Shift+Delete")
            << false << Behram << del << int(Qt::ShiftModifier) << "delete" << behram;
        QTest::newRow("name, Ctrl+Delete")
            << false << Behram << del << int(Qt::ControlModifier) << "delete" << behram;
        QTest::newRow("name, Alt+Delete")
            << false << Behram << del << int(Qt::AltModifier) << "delete" << behram;
        // Space opens nothing, so no edits are expected.
        QTest::newRow("name, other key")
            << false << Behram << int(Qt::Key_Space) << 0 << "none" << QStringList();
        // Enter on an empty result still opens the entry window, with no contact in it.
        QTest::newRow("name, empty result")
            << false << QStringLiteral("xyz") << enter << 0 << "edit" << empty;
        QTest::newRow("group, Enter") << true << GroupOneText << enter << 0 << "edit" << behram;
        QTest::newRow("group, Delete") << true << GroupOneText << del << 0 << "delete" << behram;
        // Delete on an empty group result likewise opens the window in delete mode with empty
        // edits.
        QTest::newRow("group, empty result")
            << true << QStringLiteral("xyz") << del << 0 << "delete" << empty;
    }

    void keysInTheGridOpenTheContactItShows()
    {
        QFETCH(bool, byGroup);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, mode);
        QFETCH(QStringList, edits);
        search(byGroup ? FormSearch->EditSearchCode : FormSearch->ESearch, typed);
        // A text that opening a contact must leave untouched in the entry window's group edit.
        FSabt->ngroup->setText(QStringLiteral("left as it was"));

        // These defaults remain when the check finds no entry window open.
        QString openedMode = QStringLiteral("none");
        QStringList shownEdits;
        bool newContactButton = true;
        FormSearch->DBGrid1->setFocus();
        openFromGrid(Qt::Key(key), Qt::KeyboardModifiers(modifiers), [&] {
            // The check also runs after a key that opened nothing, and then records nothing.
            if (QApplication::activeModalWidget() != FSabt)
                return;
            // Edit mode shows BitBtn2, delete mode shows BitBtn3, and the next check requires
            // exactly one of them.
            openedMode =
                FSabt->BitBtn2->isVisibleTo(FSabt) ? QStringLiteral("edit") : QStringLiteral("delete");
            QCOMPARE(FSabt->BitBtn2->isVisibleTo(FSabt), !FSabt->BitBtn3->isVisibleTo(FSabt));
            newContactButton = FSabt->BitBtn4->isVisibleTo(FSabt);
            shownEdits = EntryWindowDriver::editTexts();
        });

        QCOMPARE(openedMode, mode);
        // Whatever the key, the entry window is hidden again afterwards.
        QVERIFY(!FSabt->isVisible());
        if (mode == QStringLiteral("none"))
            return;
        // A contact opened from the grid never offers the new-contact button.
        QVERIFY(!newContactButton);
        QCOMPARE(shownEdits, edits);
        QCOMPARE(FSabt->ngroup->text(), QStringLiteral("left as it was"));
    }

    void editAndDeleteShowInTheResultTheyWereMadeFrom_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<bool>("deleting");
        QTest::newRow("name result, edit") << false << false;
        QTest::newRow("name result, delete") << false << true;
        QTest::newRow("group result, edit") << true << false;
        QTest::newRow("group result, delete") << true << true;
    }

    void editAndDeleteShowInTheResultTheyWereMadeFrom()
    {
        QFETCH(bool, byGroup);
        QFETCH(bool, deleting);
        // This letter matches two names and group 1's text three contacts, with Behram first in
        // both results.
        search(byGroup ? FormSearch->EditSearchCode : FormSearch->ESearch,
               byGroup ? GroupOneText : QStringLiteral("ر"));
        QCOMPARE(rowOf(Behram), QStringLiteral("221"));
        // Behram is the first row of both results.
        FormSearch->DBGrid1->setFocus();

        // Deleting answers Yes to the coming confirmation, then clicks delete. Editing changes
        // home to 999, answers Ok, then clicks save.
        openFromGrid(deleting ? Qt::Key_Delete : Qt::Key_Return, Qt::NoModifier, [deleting] {
            if (deleting) {
                MessageBox::setNextAnswer(QMessageBox::Yes);
                FSabt->BitBtn3->click();
            } else {
                FSabt->home->setText(QStringLiteral("999"));
                MessageBox::setNextAnswer(QMessageBox::Ok);
                FSabt->BitBtn2->click();
            }
        });
        // The outcome message came up for real and was closed.
        QCOMPARE(m_boxes->texts, deleting ? QStringList{QStringLiteral(".حذف شد")} : QStringList());
        // Cleared so cleanup does not fail on the expected outcome box.
        m_boxes->texts.clear();
        waitForSearchResult();

        // Behram is Row 1, so after deleting his row is gone, and after editing it holds the new
        // home number.
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Home FROM Phone WHERE Row = 1")),
                 deleting ? QStringList() : QStringList{QStringLiteral("999")});
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2).contains(Behram), !deleting);
        QCOMPARE(rowOf(Behram), deleting ? QString() : QStringLiteral("999"));
        // Result sizes from the searches above: 3 for the group result and 2 for the name result,
        // one fewer after a delete.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2).size(), (byGroup ? 3 : 2) - int(deleting));
    }

    // The envelope slots hold city and first address, second address and name, an empty slot,
    // mobile, company and area code joined by an Arabic comma, and postcode.
    void envelopeCarriesTheContactTheGridShows_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("envelope");
        const QStringList full = {QStringLiteral("تهران-خیابان آزادی"), QStringLiteral("کوچه 5-بهرام"),
                                  QString(), QStringLiteral("0912، 331، 021"), QStringLiteral("1234")};
        // With no contact shown, only the hyphens between the joined fields are left.
        const QStringList empty = {QStringLiteral("-"), QStringLiteral("-"), QString(), QString(), QString()};
        QTest::newRow("name result") << false << Behram << full;
        QTest::newRow("group result") << true << GroupOneText << full;
        QTest::newRow("empty name result") << false << QStringLiteral("xyz") << empty;
        QTest::newRow("empty group result") << true << QStringLiteral("xyz") << empty;
    }

    void envelopeCarriesTheContactTheGridShows()
    {
        QFETCH(bool, byGroup);
        QFETCH(QString, typed);
        QFETCH(QStringList, envelope);
        search(byGroup ? FormSearch->EditSearchCode : FormSearch->ESearch, typed);
        // An earlier envelope's texts must not remain.
        for (ReportLabel* slot : {Report->QR1, Report->QR3, Report->QRLabel4, Report->QR4, Report->QR5})
            slot->setCaption(QStringLiteral("earlier"));

        bool previewed = false;
        // Closes the preview once it is shown and sets the flag, so the button's click can return.
        closeNextPreview(&previewed);
        // BitBtn2 fills the envelope from the grid's current contact and previews it.
        FormSearch->BitBtn2->click();

        QVERIFY(previewed);
        // Every slot was overwritten with "earlier" first, so each one is checked to have been set
        // again.
        QCOMPARE(envelopeSlots(), envelope);
    }

    void listPreviewHoldsTheContactsTheGridShows_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::addColumn<QString>("typed");
        QTest::newRow("name result") << false << QStringLiteral("ی");
        QTest::newRow("group result") << true << QStringLiteral("ان");
    }

    void listPreviewHoldsTheContactsTheGridShows()
    {
        QFETCH(bool, byGroup);
        QFETCH(QString, typed);
        // A name search first, so in the group row the kept name statement comes from an earlier
        // search than the grid shows.
        search(FormSearch->ESearch, QStringLiteral("ا"));
        search(byGroup ? FormSearch->EditSearchCode : FormSearch->ESearch, typed);
        const QStringList shown = columnTexts(FormSearch->DBGrid1, 2);
        // The statement before printing, compared after the preview closes.
        const QStringList statement = DM->QuerySearch->SQL.lines();

        QStringList listed;
        bool previewed = false;
        // Reads QuerySearch's rows while the preview is up, when it holds the list being printed.
        closeNextPreview(&previewed, [&listed] {
            Dataset* list = DM->QuerySearch;
            for (int row = 0; row < list->RecordCount(); ++row)
                listed << list->displayValue(row, list->FieldByName(QStringLiteral("Name"))).toString();
        });
        // BitBtn5 prints the list of the contacts the grid shows.
        FormSearch->BitBtn5->click();

        QVERIFY(previewed);
        // The printed list equals the grid's names in the grid's order, for a group result too.
        QCOMPARE(listed, shown);
        // Afterwards the name search's own statement is back, for the main window to run again.
        QCOMPARE(DM->QuerySearch->SQL.lines(), statement);
        // The grid still shows the same names once printing is over.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), shown);
    }

    // While the contacts in memory are current, the table of every contact shares their
    // rows instead of reading its own copy; it holds what its statement gives, in the
    // table's order, and writes to the row of the contact chosen, by its identity.
    void tableOfEveryContactSharesTheContactsInMemory()
    {
        auto* contacts = DM->findChild<ContactIndex*>();
        search(FormSearch->ESearch, QString());
        // Waits until the contact index holds the current contacts before measuring mapped memory.
        QTRY_VERIFY(contacts->holdsCurrentContacts());
        // Mapped bytes stay the same after the table is reopened, so reopening mapped no new copy.
        const size_t mappedBefore = Snapshot::mappedBytes();
        TableDataset* table = DM->TableSabt;
        table->Close();
        table->Open();
        QCOMPARE(Snapshot::mappedBytes(), mappedBefore);

        // A separate dataset over the same table, opened on its own, serves as the reference.
        TableDataset statement(QStringLiteral("Statement"), DM->ADOConnection, QStringLiteral("Phone"));
        statement.Open();
        QCOMPARE(table->RecordCount(), statement.RecordCount());
        QCOMPARE(table->shape().baseTable, statement.shape().baseTable);
        QCOMPARE(table->snapshot().columnCount(), statement.snapshot().columnCount());
        for (int row = 0; row < statement.RecordCount(); ++row) {
            // Row identities match as well as values, so a row can be written by its identity.
            QCOMPARE(table->snapshot().rowId(row), statement.snapshot().rowId(row));
            for (int column = 0; column < statement.snapshot().columnCount(); ++column)
                QCOMPARE(table->snapshot().value(row, column), statement.snapshot().value(row, column));
        }

        // The row is found by name, so the edit targets a contact by identity, not by position.
        const QVariant parvin =
            m_program->store().rows(QStringLiteral("SELECT Row FROM Phone WHERE Name = 'پروین'")).value(0);
        // Moves the table's current record to that Row before editing.
        QVERIFY(table->Locate(QStringLiteral("Row"), {parvin}, 0));
        table->Edit();
        table->setFieldValues(QStringLiteral("Mobil"), QStringLiteral("0935"));
        table->Post();
        // The write reached the store's row for that contact and no other.
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Phone WHERE Mobil = '0935'")),
                 QStringList{QStringLiteral("پروین")});
        // The table itself shows the new value after posting.
        QCOMPARE(table->FieldValues(QStringLiteral("Mobil")).toString(), QStringLiteral("0935"));
    }

    // Writes to another database of the same server are none of this directory's
    // changes: the contacts in memory keep answering every key.
    void anotherDatabaseWrittenWhileTypingCostsNoReading()
    {
        // Other databases exist only on a server store, so a file store skips this test.
        if (!m_program->store().onServer())
            QSKIP("only a server holds other databases");
        QString otherDatabase = m_program->store().path();
        // Replaces the part of the connection path from after the double slash up to any query
        // with the server's postgres database, as user postgres.
        otherDatabase.replace(QRegularExpression(QStringLiteral("//[^/]*/[^?]*")),
                              QStringLiteral("//postgres@/postgres"));
        Connection other;
        other.open(otherDatabase);
        // A table outside this directory's data, written to by the timer below.
        other.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS public.other_writes (at timestamptz)"));
        QTimer writer;
        // A write every 200 ms, so each 250 ms wait below spans at least one write.
        writer.setInterval(200);
        connect(&writer, &QTimer::timeout, [&other] {
            other.execute(QStringLiteral("INSERT INTO public.other_writes VALUES (now())"));
        });
        auto* contacts = DM->findChild<ContactIndex*>();
        QVERIFY(contacts);
        search(FormSearch->ESearch, QString());
        QTRY_VERIFY(contacts->holdsCurrentContacts());

        // Counts each time the index reads the contacts again.
        QSignalSpy readings(contacts, &ContactIndex::contactsRead);
        writer.start();
        QList<int> readingsPerKey;
        for (const QChar key : Behram) {
            const qsizetype before = readings.count();
            // Types one letter of the name per pass, adding to what is already in the edit.
            typeKeyByKey(FormSearch->ESearch, QString(key));
            QTest::qWait(250);
            readingsPerKey << int(readings.count() - before);
        }
        writer.stop();
        qInfo() << "contacts read again per key:" << readingsPerKey;
        // Every key must have caused zero readings, e.g. four letters give {0, 0, 0, 0}.
        QCOMPARE(readingsPerKey, QList<int>(Behram.size(), 0));
        // After the whole name is typed, only that contact is listed.
        QCOMPARE(columnTexts(FormSearch->DBGrid1, 2), QStringList{Behram});
    }
};

PROGRAM_TEST_MAIN(SearchWindowTest)
#include "tst_searchwindow.moc"
