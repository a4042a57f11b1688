/*
 * Tests of the program's search window, run against a real program started on a filled test store.
 * start builds the program and a BoxWatcher, opens the window and waits until the ContactIndex
 * holds the current contacts. Each test then types into the name or group edit, or clicks a list
 * button, and checks the names or rows the grid shows. compareWithTheStoresRows runs the window's
 * own statement on the test's connection and requires the same rows. Further tests check
 * ColumnOrder's sorting, count the statements prepared on the program's connection, and check
 * Snapshot memory after another program's change. cleanup tears both objects down and fails if the
 * watcher collected any texts.
 */
#include "browse/UnitSearch.h"
#include "data/UnitDM.h"
#include "search/ColumnOrder.h"
#include "search/ContactIndex.h"
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/PersianText.h"
#include "store/QueryDataset.h"
#include "store/Snapshot.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/BitBtn.h"
#include "widgets/LabeledEdit.h"

#include <QScopeGuard>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace BrowseDriver;

namespace {

// Names as people write them: with and without non-joiners, diacritics and
// kashida, the alef, teh marbuta, heh and hamza forms, and the three digit sets.
const QStringList StoredNames = {QStringLiteral("علی‌رضا احمدی"),
                                 QStringLiteral("علیرضا کریمی"),
                                 QStringLiteral("مریم نیک‌پور"),
                                 QStringLiteral("مُحَمَّد رضایی"),
                                 QStringLiteral("محمد تقوی"),
                                 QStringLiteral("مـحـمـد جعفری"),
                                 QStringLiteral("آرمان"),
                                 QStringLiteral("أمير"),
                                 QStringLiteral("إبراهيم"),
                                 QStringLiteral("ٱمید"),
                                 QStringLiteral("فاطمة"),
                                 QStringLiteral("فاطمه"),
                                 QStringLiteral("بهروز علیزادۀ"),
                                 QStringLiteral("حسن زاده"),
                                 QStringLiteral("سارا حسن\u0647\u0654"),
                                 QStringLiteral("مؤمنی"),
                                 QStringLiteral("مومنی"),
                                 QStringLiteral("رئیسی"),
                                 QStringLiteral("دفتر ۱۲"),
                                 QStringLiteral("دفتر ١٢"),
                                 QStringLiteral("دفتر 12"),
                                 QStringLiteral("Sara Smith")};

// Splits a UTF-8 comma list into names. Empty parts are skipped, so a trailing comma adds no entry
// and "" gives an empty list.
QStringList names(const char* commaSeparated)
{
    return QString::fromUtf8(commaSeparated).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Puts every contact in group 1, so a group search for that group lists StoredNames.size() + 3
// rows. keysAnsweredFromMemoryPrepareNoStatement counts on that total.
void fillStore(TestDatabase& store)
{
    store.addGroup(1, QStringLiteral("همکاران"));
    for (const QString& name : StoredNames)
        store.addContact(1, name);
    // Home, Company, Fax, Mobil
    store.addContact(1, QStringLiteral("ژاله"), {"021-88776655", "", "", "0912 123 4567"});
    // The company number is written in Persian digits with brackets and a dash. The row "(021)
    // 6655/44" finds it only when separators are dropped and digit sets are made equal on both
    // sides.
    store.addContact(1, QStringLiteral("کاوه"), {"", "(۰۲۱) ۶۶۵۵-۴۴۳۳", "", ""});
    // Look-alikes: the same name twice, told apart by their numbers only.
    store.addContact(1, QStringLiteral("فاطمه"), {"555"});
}

// Names a reader counts as the same although they are written otherwise (a blank, a
// hamza's seat, a superscript alef, accents, presentation forms, a country code), and
// names that only look alike.
void fillOtherSpellings(TestDatabase& store)
{
    // Every contact here is in group 1. The expected lists in findsNamesWrittenInOtherWays_data
    // name exactly which of these each typed text must find.
    store.addGroup(1, QStringLiteral("همکاران"));
    for (const char* name : {"علی\u200C رضا موسوی",
                             "علیرضا کریمی",
                             "علی رضا شریفی",
                             "علی رضوی",
                             "مریم نیک\u200Cپور",
                             "سینا نیک پور",
                             "رضا نیکپور",
                             "مسئول فروش",
                             "مسؤول خرید",
                             "مؤمنی",
                             "علاءالدین صدری",
                             "علاالدین",
                             "عبدالرحمٰن",
                             "عبدالرحمان نوری",
                             "José Ruiz",
                             "Jose Diaz",
                             "\uFEE3\uFEA4\uFEB4\uFEE6 \uFEAD\uFEBF\uFE8E\uFBFE\uFBFD",
                             "پرویز",
                             "برومند",
                             "چمران",
                             "جمالی",
                             "ژیلا",
                             "زینب",
                             "گلاره"})
        store.addContact(1, QString::fromUtf8(name));
    // Home, Company, Fax, Mobil
    store.addContact(1, QStringLiteral("هوشنگ"), {"", "", "", "+98 912 333 4455"});
    // The prefix 0098 is in Home and +98 is in Mobil, so both fold to the trunk 0. The 98 without
    // a plus in Company stays as typed, which is why "98912333" lists only کامران.
    store.addContact(1, QStringLiteral("بیژن"), {"0098 912 333 9999"});
    store.addContact(1, QStringLiteral("کامران"), {"", "98 912 333 1111"});
}

} // namespace

// The search window finds what a Persian reader counts as the same text, and
// lists exactly the rows its statement gives when the store runs it.
class PersianSearchTest : public QObject
{
    Q_OBJECT

private:
    // Owns the running program for one test. cleanup resets it after the watcher.
    std::unique_ptr<TestProgram> m_program;
    // Gathers the texts of boxes shown while a test runs. cleanup fails the test if it holds any.
    std::unique_ptr<BoxWatcher> m_boxes;

    // Starts the program and opens the search window; its keys then list the
    // contacts kept in memory, not the statement's own run.
    void start(const std::function<void(TestDatabase&)>& fill)
    {
        // A new program per test, filled by the given function before the window opens.
        m_program = std::make_unique<TestProgram>(fill);
        m_boxes = std::make_unique<BoxWatcher>();
        openSearchWindow();
        // Blocks until the background reading ends, so the next check and the first key see the
        // contacts in memory.
        contactIndex()->waitForReading();
        QVERIFY(contactIndex()->holdsCurrentContacts());
    }

    // The ContactIndex that DM owns as a child. findChild gives null if DM has none.
    static ContactIndex* contactIndex() { return DM->findChild<ContactIndex*>(); }

    // Clearing first makes each search start from an empty edit. typeKeyByKey then feeds the text
    // one key at a time.
    static void searchName(const QString& typed)
    {
        FormSearch->ESearch->setFocus();
        FormSearch->ESearch->clear();
        typeKeyByKey(FormSearch->ESearch, typed);
    }

    // Takes the texts of grid column 2 in listed order. The tests compare these against the
    // expected names.
    static QStringList listedNames() { return columnTexts(FormSearch->DBGrid1, 2); }

    // What the grid lists, row by row, as the statement's columns.
    static QStringList listedRows()
    {
        // Walks the grid's dataset from First to Eof and joins each row's field strings with '|'.
        // It then moves back to First so the grid's current row is the first one again. An empty
        // dataset gives an empty list.
        QStringList rows;
        Dataset& shown = *FormSearch->DBGrid1->dataSource()->DataSet();
        shown.First();
        while (!shown.Eof()) {
            QStringList columns;
            for (const auto& field : shown.Fields())
                columns << field->AsString();
            rows << columns.join(QLatin1Char('|'));
            shown.Next();
        }
        shown.First();
        return rows;
    }

    // The rows SQLite gives for the statement the shown list ran, with its columns.
    QStringList rawRowsOfTheWindowsStatement() const
    {
        // The grid's dataset is taken to be a QueryDataset so its SQL text can be read.
        const auto* shown = static_cast<const QueryDataset*>(FormSearch->DBGrid1->dataSource()->DataSet());
        QStringList statement = shown->SQL.lines();
        // For the name search, the statement is wrapped in an outer SELECT of the dataset's own
        // field names. The raw rows then have the same columns in the same order as listedRows.
        // For example, fields A and B give "SELECT A,B FROM (" before the statement and ") AS
        // shown" after it.
        if (shown == DM->QuerySearch) {
            QStringList columns;
            for (const auto& field : shown->Fields())
                columns << field->FieldName();
            statement = QStringList{QStringLiteral("SELECT %1 FROM (").arg(columns.join(QLatin1Char(',')))} +
                        statement + QStringList{QStringLiteral(") AS shown")};
        }
        // The store on the test's own connection, with nothing of the program but its text rules.
        TestDatabase& store = m_program->store();
        // On a file store, installs PersianText on the test's connection so LIKE and NOCASE fold
        // and order as the program's connection does. A server store is queried as it is.
        if (!store.onServer())
            PersianText::install(store.handle());
        return store.rows(statement.join(QLatin1Char('\n')));
    }

    // The listed rows are the store's rows for the window's statement, equal names
    // in Row order on a file and on a server alike. Only a contact listed once for each
    // of two groups under its code may come in either order on a server.
    void compareWithTheStoresRows() const
    {
        // Both sides are read as '|'-joined rows, so equal lists mean the same rows, the same
        // columns and the same order.
        QStringList listed = listedRows();
        QStringList raw = rawRowsOfTheWindowsStatement();
        // On a server, runs of adjacent rows with the same key are sorted on both sides, so only
        // the order inside such a run may differ. The key is the third column joined with the last
        // column. Two rows both keyed "فاطمه|7" may swap, but rows with different keys never move
        // past each other.
        if (m_program->store().onServer()) {
            auto contact = [](const QString& row) {
                const QStringList columns = row.split(QLatin1Char('|'));
                return columns.value(2) + QLatin1Char('|') + columns.last();
            };
            for (QStringList* rows : {&listed, &raw}) {
                for (auto run = rows->begin(); run != rows->end();) {
                    // Finds where the run that starts at run ends: the first row whose key differs
                    // from the run's first row. Since run is never end here, each pass moves
                    // forward by at least one row.
                    const auto end = std::find_if(
                        run, rows->end(), [&](const QString& row) { return contact(row) != contact(*run); });
                    std::sort(run, end);
                    run = end;
                }
            }
        }
        QCOMPARE(listed, raw);
    }

    // The names a typed text lists, and the rows SQLite gives for the window's statement.
    void typedNameListsExactly(const std::function<void(TestDatabase&)>& fill = fillStore)
    {
        // Each data row gives the typed text and the expected names in their listed order. A
        // duplicate name must appear as many times as it is stored.
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        start(fill);
        searchName(typed);
        QCOMPARE(listedNames(), listed);
        // Checked after the names, so a wrong list fails on the names first.
        compareWithTheStoresRows();
    }

private slots:
    void cleanup()
    {
        // The texts are copied out before both objects are reset, so the program is always torn
        // down before the check can fail. A failure message lists the texts one per line.
        const QStringList boxes = m_boxes ? m_boxes->texts : QStringList();
        m_boxes.reset();
        m_program.reset();
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
    }

    // Each row pairs a typed text with the names the window must list for it from fillStore, in
    // the order given.
    void findsWhatAReaderCountsAsTheSameText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        const QStringList aliReza = names("علی‌رضا احمدی,علیرضا کریمی");
        QTest::newRow("no non-joiner typed") << QStringLiteral("علیرضا") << aliReza;
        QTest::newRow("a non-joiner typed") << QStringLiteral("علی‌رضا") << aliReza;
        QTest::newRow("a blank typed for a non-joiner")
            << QStringLiteral("نیک پور") << names("مریم نیک‌پور");
        QTest::newRow("written together") << QStringLiteral("نیکپور") << names("مریم نیک‌پور");
        const QStringList mohammad = names("محمد تقوی,مـحـمـد جعفری,مُحَمَّد رضایی");
        QTest::newRow("plain letters") << QStringLiteral("محمد") << mohammad;
        QTest::newRow("diacritics typed") << QStringLiteral("مُحَمَّد") << mohammad;
        QTest::newRow("kashida typed") << QStringLiteral("مـحـمـد") << mohammad;
        QTest::newRow("alef with madda") << QStringLiteral("ارمان") << names("آرمان");
        QTest::newRow("alef with hamza above, Arabic yeh") << QStringLiteral("امیر") << names("أمير");
        QTest::newRow("alef with hamza below") << QStringLiteral("ابراهیم") << names("إبراهيم");
        QTest::newRow("alef wasla") << QStringLiteral("امید") << names("ٱمید");
        // fillStore has فاطمه twice, once with Home 555, so three rows are listed for either
        // spelling.
        QTest::newRow("teh marbuta and heh") << QStringLiteral("فاطمه") << names("فاطمه,فاطمه,فاطمة");
        QTest::newRow("heh typed as teh marbuta") << QStringLiteral("فاطمة") << names("فاطمه,فاطمه,فاطمة");
        QTest::newRow("heh with yeh above, heh and hamza, plain heh")
            << QStringLiteral("زاده") << names("بهروز علیزادۀ,حسن زاده");
        // The stored name ends in heh plus a separate combining hamza above. Typing the plain heh
        // must still find it.
        QTest::newRow("heh followed by hamza above")
            << QStringLiteral("حسنه") << QStringList{QStringLiteral("سارا حسن\u0647\u0654")};
        QTest::newRow("waw with hamza") << QStringLiteral("مومنی") << names("مؤمنی,مومنی");
        QTest::newRow("yeh with hamza") << QStringLiteral("رییسی") << names("رئیسی");
        const QStringList office12 = names("دفتر 12,دفتر ١٢,دفتر ۱۲");
        QTest::newRow("Latin digits") << QStringLiteral("دفتر 12") << office12;
        QTest::newRow("Persian digits") << QStringLiteral("دفتر ۱۲") << office12;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("دفتر ١٢") << office12;
        QTest::newRow("letter case") << QStringLiteral("sara") << names("Sara Smith");
        // A typed % stays a LIKE wildcard: "علی%کریمی" finds علیرضا کریمی, with anything between
        // the two parts.
        QTest::newRow("percent keeps its meaning") << QStringLiteral("علی%کریمی") << names("علیرضا کریمی");
        // A typed _ stands for exactly one character, so "فاطم_" finds all three فاطمه and فاطمة
        // rows.
        QTest::newRow("underscore keeps its meaning")
            << QStringLiteral("فاطم_") << names("فاطمه,فاطمه,فاطمة");
    }

    void findsWhatAReaderCountsAsTheSameText() { typedNameListsExactly(); }

    // Rows run against fillOtherSpellings. The last group of rows checks letters that must not
    // fold into each other.
    void findsNamesWrittenInOtherWays_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        const QStringList aliReza = {QStringLiteral("علی رضا شریفی"), QStringLiteral("علی\u200C رضا موسوی"),
                                     QStringLiteral("علیرضا کریمی")};
        QTest::newRow("half-space and blank, typed with a blank") << QStringLiteral("علی رضا") << aliReza;
        QTest::newRow("written apart, typed together") << QStringLiteral("علیرضا") << aliReza;
        QTest::newRow("typed with a half-space") << QStringLiteral("علی\u200Cرضا") << aliReza;
        const QStringList nikpour =
            names("رضا نیکپور,سینا نیک پور,مریم نیک‌پور");
        QTest::newRow("nikpour typed apart") << QStringLiteral("نیک پور") << nikpour;
        QTest::newRow("nikpour typed together") << QStringLiteral("نیکپور") << nikpour;
        const QStringList responsible = names("مسؤول خرید,مسئول فروش");
        QTest::newRow("hamza on yeh typed") << QStringLiteral("مسئول") << responsible;
        QTest::newRow("hamza on waw typed") << QStringLiteral("مسؤول") << responsible;
        QTest::newRow("hamza on waw elsewhere is waw") << QStringLiteral("مومن") << names("مؤمنی");
        const QStringList alaeddin = names("علاالدین,علاءالدین صدری");
        QTest::newRow("lone hamza typed") << QStringLiteral("علاءالدین") << alaeddin;
        QTest::newRow("lone hamza left out") << QStringLiteral("علاالدین") << alaeddin;
        const QStringList abdolrahman = names("عبدالرحمان نوری,عبدالرحمٰن");
        QTest::newRow("superscript alef typed") << QStringLiteral("عبدالرحمٰن") << abdolrahman;
        QTest::newRow("alef typed") << QStringLiteral("عبدالرحمان") << abdolrahman;
        QTest::newRow("accents left out") << QStringLiteral("jose") << names("Jose Diaz,José Ruiz");
        QTest::newRow("accents typed") << QStringLiteral("JOSÉ") << names("Jose Diaz,José Ruiz");
        QTest::newRow("presentation forms, as pasted from a PDF")
            << QStringLiteral("محسن رضایی")
            << QStringList{QStringLiteral("\uFEE3\uFEA4\uFEB4\uFEE6 \uFEAD\uFEBF\uFE8E\uFBFE\uFBFD")};
        const QStringList plus98 = names("بیژن,هوشنگ");
        // "0912 333" finds بیژن (0098) and هوشنگ (+98) through the trunk 0. It does not find
        // کامران, whose "98 912" keeps its 98.
        QTest::newRow("+98 and 0098 by the trunk 0") << QStringLiteral("0912 333") << plus98;
        QTest::newRow("by +98 typed") << QStringLiteral("+98 912 333") << plus98;
        QTest::newRow("by 0098 typed") << QStringLiteral("0098912333") << plus98;
        QTest::newRow("98 without a plus is no country code")
            << QStringLiteral("98912333") << names("کامران");
        // Letters and names a reader tells apart.
        QTest::newRow("beh is no peh") << QStringLiteral("برو") << names("برومند");
        QTest::newRow("peh is no beh") << QStringLiteral("پرو") << names("پرویز");
        QTest::newRow("jeem is no cheh") << QStringLiteral("جم") << names("جمالی");
        QTest::newRow("cheh is no jeem") << QStringLiteral("چم") << names("چمران");
        QTest::newRow("zeh is no jeh") << QStringLiteral("زی") << names("زینب");
        QTest::newRow("jeh is no zeh") << QStringLiteral("ژی") << names("ژیلا");
        // Nothing is stored with kaf there; گلاره has gaf, so an empty list is expected.
        QTest::newRow("kaf is no gaf") << QStringLiteral("کلاره") << QStringList();
        QTest::newRow("gaf is no kaf") << QStringLiteral("گلا") << names("گلاره");
        QTest::newRow("distinct names") << QStringLiteral("علی رضو") << names("علی رضوی");
        // مؤمنی holds waw with hamza, which folds only to waw. So "میمن" with a yeh finds nothing.
        QTest::newRow("waw with hamza is no yeh elsewhere") << QStringLiteral("میمن") << QStringList();
    }

    void findsNamesWrittenInOtherWays() { typedNameListsExactly(fillOtherSpellings); }

    // Rows run against fillStore, where ژاله and کاوه carry telephone numbers.
    void aTypedNumberAlsoFindsItsContacts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("digits as stored") << QStringLiteral("0912") << names("ژاله");
        QTest::newRow("across the stored blanks") << QStringLiteral("1231234") << QStringList();
        // Stored blanks are ignored, so "09121234567" matches the mobile "0912 123 4567".
        QTest::newRow("a mobile without its blanks") << QStringLiteral("09121234567") << names("ژاله");
        QTest::newRow("Persian digits with a dash") << QStringLiteral("۰۲۱-۸۸۷۷") << names("ژاله");
        QTest::newRow("brackets, slash and plus") << QStringLiteral("(021) 6655/44") << names("کاوه");
        // "12" lists the three office names by their text and ژاله by a number that holds 12.
        QTest::newRow("a name's digits and a number's, by name")
            << QStringLiteral("12") << names("دفتر 12,دفتر ١٢,دفتر ۱۲,ژاله");
        // One letter makes the text a name search, and no name contains "0912x".
        QTest::newRow("letters make it a name search") << QStringLiteral("0912x") << QStringList();
        // A lone dash lists nothing.
        QTest::newRow("separators alone find every name with them") << QStringLiteral("-") << QStringList();
    }

    void aTypedNumberAlsoFindsItsContacts() { typedNameListsExactly(); }

    // Contacts of one name come in Row order on the screen, in the statement's run
    // (what the list report and the companion command print) and on either store.
    void equalNamesComeInRowOrder()
    {
        // 150 contacts alternating between two names: 75 of "سارا احمدی" and 75 of "سارا".
        start([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("همکاران"));
            for (int i = 0; i < 150; ++i)
                store.addContact(1, i % 2 ? QStringLiteral("سارا") : QStringLiteral("سارا احمدی"));
        });
        // Two passes: the first clicks BitBtn3 to list every contact by name. The null pointer
        // marks the second pass, which types "سار" instead.
        for (BitBtn* button : {FormSearch->BitBtn3, static_cast<BitBtn*>(nullptr)}) {
            if (button)
                QTest::mouseClick(button, Qt::LeftButton); // every contact by name
            else
                searchName(QStringLiteral("سار"));
            const QStringList rows = listedRows();
            QCOMPARE(rows.size(), 150);
            // For each pair of adjacent rows with an equal second field, the last field must grow
            // strictly. For example, 5 before 7 passes and 7 before 5 fails, with the row named in
            // the message.
            for (int r = 1; r < rows.size(); ++r) {
                const QStringList previous = rows[r - 1].split(QLatin1Char('|'));
                const QStringList current = rows[r].split(QLatin1Char('|'));
                if (previous.value(1) == current.value(1))
                    QVERIFY2(previous.last().toLongLong() < current.last().toLongLong(), qPrintable(rows[r]));
            }
            compareWithTheStoresRows();
        }
    }

    // A click on a column title sorts texts in memory as the store's NOCASE orders them,
    // and telephone numbers by their digits in any of the three digit sets.
    void columnOrderIsTheStoresOrder()
    {
        // Mixes Persian letters that byte order would misplace, numbers in three digit sets,
        // Arabic and Persian yeh, Latin case, an apostrophe, a null name and a name that is the
        // prefix of another.
        const QStringList names{QStringLiteral("پروین"),
                                QStringLiteral("بهرام"),
                                QStringLiteral("چنگیز"),
                                QStringLiteral("جواد"),
                                QStringLiteral("ژاله"),
                                QStringLiteral("زهرا"),
                                QStringLiteral("گلی"),
                                QStringLiteral("کاظم"),
                                QStringLiteral("دفتر ۱۰"),
                                QStringLiteral("دفتر ۲"),
                                QStringLiteral("دفتر 3"),
                                QStringLiteral("علي"),
                                QStringLiteral("علی"),
                                QStringLiteral("O'Neil"),
                                QStringLiteral("ali"),
                                QStringLiteral("Ali"),
                                QStringLiteral("آرش"),
                                QStringLiteral("احمد"),
                                QString(),
                                QStringLiteral("سارا احمدی"),
                                QStringLiteral("سارا")};
        // No group is added; this test only needs the Phone rows.
        start([&](TestDatabase& store) {
            for (const QString& name : names)
                store.addContact(1, name);
        });
        TestDatabase& store = m_program->store();
        if (!store.onServer())
            PersianText::install(store.handle());
        // The reference order is NOCASE on Name, with ties broken by Row.
        const QStringList stored =
            store.rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Name COLLATE NOCASE, Row"));

        // One column; each appended row carries its 1-based row number and the name.
        Snapshot rows(1);
        for (int row = 0; row < names.size(); ++row)
            rows.append(row + 1, {names[row]});
        // positions gives indexes into names. The descending result, reversed, must equal the
        // ascending store order, so even equal texts must come out in exactly reverse order.
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QStringList sorted;
            for (const int position : ColumnOrder::positions(rows, 0, ColumnOrder::Kind::Text, order))
                sorted << names[position];
            if (order == Qt::DescendingOrder)
                std::reverse(sorted.begin(), sorted.end());
            QCOMPARE(sorted, stored);
        }

        const QStringList numbers{
            QStringLiteral("221"),      QStringLiteral("۰۲۱-۸۸۰۰"), QString(),
            QStringLiteral("021-7700"), QStringLiteral("٠٢١-٩٩"),   QStringLiteral("(021) 77 00")};
        Snapshot numberRows(1);
        for (int row = 0; row < numbers.size(); ++row)
            numberRows.append(row + 1, {numbers[row]});
        const std::vector<int> byDigits =
            ColumnOrder::positions(numberRows, 0, ColumnOrder::Kind::TelephoneDigits, Qt::AscendingOrder);
        // Equal digits: by the text as stored.
        QCOMPARE(byDigits, (std::vector<int>{2, 5, 3, 1, 4, 0}));
    }

    void persianOrderAlsoInAFileWithoutCollations()
    {
        // Skipped when PHONEBOOK_TEST_STORE is set, since this test rebuilds the tables itself.
        if (!qEnvironmentVariableIsEmpty("PHONEBOOK_TEST_STORE"))
            QSKIP("a file that another program made");
        start([](TestDatabase& store) {
            // Made by another program: text columns with SQLite's own byte order.
            store.exec(QStringLiteral("DROP TABLE Phone"));
            store.exec(
                QStringLiteral("CREATE TABLE Phone (Code INTEGER, Name TEXT, Home TEXT, Company TEXT, "
                               "Fax TEXT, Mobil TEXT, City TEXT, Factory TEXT, Pish TEXT, Postcod TEXT, "
                               "Ad1 TEXT, Ad2 TEXT, Ad3 TEXT, Row INTEGER PRIMARY KEY AUTOINCREMENT)"));
            store.exec(QStringLiteral("DROP TABLE Grp"));
            store.exec(QStringLiteral("CREATE TABLE Grp (Code INTEGER, Name TEXT)"));
            store.addGroup(1, QStringLiteral("دوستان"));
            for (const char* name :
                 {"یاسمن", "نادر", "گلناز", "شیرین", "ژاله", "چنگیز", "پریسا", "کاوه", "بهرام", "آرش"})
                store.addContact(1, QString::fromUtf8(name));
        });
        // In byte order ش and ن would come before پ چ ژ ک گ.
        const QStringList persianOrder = names("آرش,بهرام,پریسا,چنگیز,ژاله,شیرین,کاوه,گلناز,نادر,یاسمن");
        // Without collations in the file, the program must still list every contact in Persian
        // order.
        QTest::mouseClick(FormSearch->BitBtn3, Qt::LeftButton); // every contact by name
        QCOMPARE(listedNames(), persianOrder);
        // Lists the eight names with alef, آ included. چنگیز and شیرین have none and drop out,
        // while the rest keep their order.
        searchName(QStringLiteral("ا"));
        QCOMPARE(listedNames(), names("آرش,بهرام,پریسا,ژاله,کاوه,گلناز,نادر,یاسمن"));
        FormSearch->EditSearchCode->setFocus();
        // The group search for "دوس" lists all ten contacts of دوستان in the same Persian order.
        typeKeyByKey(FormSearch->EditSearchCode, QStringLiteral("دوس"));
        QCOMPARE(listedNames(), persianOrder);
    }

    // Each row gives the typed group text and the number of rows the grid must list.
    void groupSearchListsWhatSqliteLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("listed");
        // Code 2 has two groups and four فاطمه contacts, so each contact is listed once per group:
        // 4 × 2 = 8 rows.
        QTest::newRow("two groups under one code, and look-alikes") << QStringLiteral("دوست") << 8;
        // Group 1 holds two فاطمه contacts and علی, so 3 rows.
        QTest::newRow("one group") << QStringLiteral("همکار") << 3;
        QTest::newRow("the heh forms in a group's name") << QStringLiteral("خانواده") << 1;
        // 8 + 3 + 1 = 12 rows. The contact under code 9 has no group and is never listed.
        QTest::newRow("every group") << QString() << 12;
        QTest::newRow("none") << QStringLiteral("xyz") << 0;
    }

    void groupSearchListsWhatSqliteLists()
    {
        QFETCH(QString, typed);
        QFETCH(int, listed);
        start([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("همکاران"));
            store.addGroup(2, QStringLiteral("دوستان قدیمی"));
            store.addGroup(2, QStringLiteral("دوستان تازه")); // another program gave a code twice
            store.addGroup(3, QStringLiteral("خانوادۀ من"));
            // Contacts are coded 1, 2, 3, 2, 1, 2, 2, each with its code as Home, so look-alike
            // rows still differ.
            for (int code : {1, 2, 3, 2, 1, 2, 2}) // the same name in several groups
                store.addContact(code, QStringLiteral("فاطمه"), {QString::number(code)});
            store.addContact(1, QStringLiteral("علی"));
            store.addContact(9, QStringLiteral("بی‌گروه"));
        });
        FormSearch->EditSearchCode->setFocus();
        typeKeyByKey(FormSearch->EditSearchCode, typed);
        // A Backspace gives the edit a key even when nothing was typed, so the group search runs
        // with an empty text.
        if (typed.isEmpty())
            QTest::keyClick(FormSearch->EditSearchCode, Qt::Key_Backspace);
        QCOMPARE(listedRows().size(), listed);
        compareWithTheStoresRows();
    }

    void aChangeByAnotherProgramShowsAtTheNextKey()
    {
        start(fillStore);
        searchName(QStringLiteral("فا"));
        QCOMPARE(listedNames(), names("فاطمه,فاطمه,فاطمة"));
        QVERIFY(contactIndex()->holdsCurrentContacts());
        // The change goes through the test's own store, not the program's connection.
        m_program->store().addContact(1, QStringLiteral("فاطیما"));
        // coalesce lets rows with a NULL Home be renamed too, since NULL <> '555' is not true.
        // Only the فاطمه with Home 555 keeps its name.
        m_program->store().exec(
            QStringLiteral("UPDATE Phone SET Name = 'فاطمه زهرا' WHERE Name = 'فاطمه' AND "
                           "coalesce(Home, '') <> '555'"));
        // The next key must already list the changed rows.
        typeKeyByKey(FormSearch->ESearch, QStringLiteral("ط"));
        QCOMPARE(listedNames(), names("فاطمه,فاطمة,فاطمه زهرا,فاطیما"));
        compareWithTheStoresRows();
        // Read again in the background, the contacts in memory give the same at the next key.
        contactIndex()->waitForReading();
        QVERIFY(contactIndex()->holdsCurrentContacts());
        // "فاطم" drops فاطیما and keeps the other three.
        typeKeyByKey(FormSearch->ESearch, QStringLiteral("م"));
        QCOMPARE(listedNames(), names("فاطمه,فاطمة,فاطمه زهرا"));
        compareWithTheStoresRows();
    }

    // With the contacts in memory current, a key or a show-all button prepares no
    // statement on the program's connection: it looks at the store's change stamp once.
    void keysAnsweredFromMemoryPrepareNoStatement()
    {
        start(fillStore);
        // Skipped on a server because the count relies on SQLite's authorizer.
        if (m_program->store().onServer())
            QSKIP("counts the statements with SQLite's authorizer, called as each is prepared");
        struct Prepared
        {
            int changeStamps = 0;
            QStringList others;
        } prepared;
        // The callback allows everything and only records it, so the program behaves as it would
        // without it.
        sqlite3_set_authorizer(
            DM->ADOConnection.handle(),
            [](void* counts, int action, const char* first, const char*, const char*, const char*) {
                auto* seen = static_cast<Prepared*>(counts);
                if (action == SQLITE_PRAGMA && qstrcmp(first, "data_version") == 0)
                    ++seen->changeStamps;
                else
                    seen->others << QStringLiteral("%1 %2").arg(action).arg(QString::fromUtf8(first));
                return SQLITE_OK;
            },
            &prepared);
        // Removes the authorizer when the test leaves, also after a failed check. The guard is
        // declared after prepared, so it runs while prepared still exists.
        const auto restore =
            qScopeGuard([] { sqlite3_set_authorizer(DM->ADOConnection.handle(), nullptr, nullptr); });
        searchName(QStringLiteral("فاط"));
        QCOMPARE(listedNames(), names("فاطمه,فاطمه,فاطمة"));
        FormSearch->EditSearchCode->setFocus();
        typeKeyByKey(FormSearch->EditSearchCode, QStringLiteral("همک"));
        // Every fillStore contact is in group 1, so the group search lists all of them.
        QCOMPARE(listedRows().size(), StoredNames.size() + 3);
        FormSearch->BitBtn3->click();
        FormSearch->BitBtn4->click();
        QCOMPARE(listedRows().size(), StoredNames.size() + 3);
        QCOMPARE(prepared.others, QStringList());
        // Three name keys, three group keys and two button clicks each read the change stamp once:
        // 3 + 3 + 2 = 8.
        QCOMPARE(prepared.changeStamps, 3 + 3 + 2);
    }

    // Read again after another program's change, the contacts in memory list exactly the
    // store's rows, and take new memory only for what changed, not for a second copy.
    void aReadingAfterAChangeKeepsTheUnchangedRows_data()
    {
        QTest::addColumn<QString>("change");
        // Each row is one change made by another program to a single row among the 20000 added
        // ones.
        QTest::newRow("edit") << QStringLiteral(
            "UPDATE Phone SET Name = 'فاطمه بهاری' WHERE Name = 'پرستو 17'");
        QTest::newRow("insert") << QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (1, 'پرستو 17')");
        QTest::newRow("delete") << QStringLiteral("DELETE FROM Phone WHERE Name = 'پرستو 17'");
    }

    void aReadingAfterAChangeKeepsTheUnchangedRows()
    {
        QFETCH(QString, change);
        start([](TestDatabase& store) {
            fillStore(store);
            // The recursive CTE adds 20000 contacts in code 2 with a number and an address, so the
            // contacts in memory are large enough for the memory check below to matter.
            store.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                "INSERT INTO Phone (Code, Name, Home, Ad1) SELECT 2, 'پرستو ' || i, '0912' || i, "
                "'خیابان آزادی، کوچهٔ ' || i FROM n"));
        });
        // Memory mapped by snapshots before the change and the reading that follows it.
        const size_t before = Snapshot::mappedBytes();
        m_program->store().exec(change);
        // Starts a new reading and waits for it, instead of waiting for a key to notice the
        // change.
        contactIndex()->prepare();
        contactIndex()->waitForReading();
        QVERIFY(contactIndex()->holdsCurrentContacts());
        // The growth must stay under a quarter of the earlier size. A full second copy would at
        // least double it.
        QVERIFY2(
            Snapshot::mappedBytes() - before < before / 4,
            qPrintable(QStringLiteral("%1 bytes before, %2 after").arg(before).arg(Snapshot::mappedBytes())));
        // BitBtn3 lists every contact by name.
        FormSearch->BitBtn3->click();
        compareWithTheStoresRows();
        // A server runs the list by row, a statement without an order, in its own order;
        // the program orders it by Row.
        if (!m_program->store().onServer()) {
            // BitBtn4 lists by row, and is only compared on a file store.
            FormSearch->BitBtn4->click();
            compareWithTheStoresRows();
        }
        searchName(QStringLiteral("فاطمه"));
        compareWithTheStoresRows();
        // A trailing blank is one more key, checked against the store again.
        typeKeyByKey(FormSearch->ESearch, QStringLiteral(" "));
        compareWithTheStoresRows();
    }

    // A result run again by another window, as the main window's search command and
    // the entry window do, gives the store's rows also after another program's change,
    // and the same once the contacts in memory are read again.
    void aResultRunAgainAfterAChangeGivesTheStoresRows_data()
    {
        // Selects which result dataset is run again: ADOQuery2 for the group search, QuerySearch
        // for the name search.
        QTest::addColumn<bool>("groupSearch");
        QTest::newRow("name search") << false;
        QTest::newRow("group search") << true;
    }

    void aResultRunAgainAfterAChangeGivesTheStoresRows()
    {
        QFETCH(bool, groupSearch);
        start(fillStore);
        QueryDataset* result = groupSearch ? DM->ADOQuery2 : DM->QuerySearch;
        if (groupSearch) {
            FormSearch->EditSearchCode->setFocus();
            typeKeyByKey(FormSearch->EditSearchCode, QStringLiteral("همکار"));
        } else {
            searchName(QStringLiteral("فاطم"));
        }
        const int listed = result->RecordCount();
        // The new contact is in group 1 and starts with فاطم, so both searches gain exactly one
        // row.
        m_program->store().addContact(1, QStringLiteral("فاطمه نوری"));
        // Turning the dataset off and on runs it again while the contacts in memory are still the
        // old ones.
        result->setActive(false);
        result->setActive(true);
        QCOMPARE(result->RecordCount(), listed + 1);
        compareWithTheStoresRows();
        contactIndex()->waitForReading();
        QVERIFY(contactIndex()->holdsCurrentContacts());
        // Close and Open after the new reading must give the same count.
        result->Close();
        result->Open();
        QCOMPARE(result->RecordCount(), listed + 1);
        compareWithTheStoresRows();
    }
};

PROGRAM_TEST_MAIN(PersianSearchTest)
#include "tst_persiansearch.moc"
