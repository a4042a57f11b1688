/*
 * Exercises the Dataset contract through TableDataset and QueryDataset on a Connection opened in
 * init on a fresh TestDatabase, which may be a SQLite file or a server. The tests cover failures
 * on closed datasets, browsing with First, Next and Eof, and snapshots that stay until reopened.
 * They also cover edit, post and delete addressed by row identity and refused when the stored row
 * no longer holds what was read, as well as Locate's options. The master-detail link through
 * DataSource is tested, along with background refresh and the rows an answerer hands to
 * setStatement. Cases that only a file or only a server can show skip on the other. Errors are
 * compared as DatabaseError text through errorOf.
 */
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/DatabaseError.h"
#include "store/QueryDataset.h"
#include "store/Statement.h"
#include "store/TableDataset.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <atomic>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <thread>

// The dataset contract the windows rely on: modes, snapshots, the current
// row, writes by row identity, the master link and the error texts.
class DatasetTest : public QObject
{
    Q_OBJECT

private:
    // The store under test, rebuilt for every test and reset after the connection.
    std::unique_ptr<TestDatabase> m_store;
    // The connection every dataset made here reads and writes through. It is opened on the store's
    // path in init.
    std::unique_ptr<Connection> m_connection;

    std::unique_ptr<TableDataset> table(const QString& name, const QString& tableName)
    {
        // Built closed and with no declared fields, so once open every column of the table can be
        // reached by name.
        return std::make_unique<TableDataset>(name, *m_connection, tableName);
    }

    std::unique_ptr<QueryDataset> query(const QString& name, const QStringList& lines)
    {
        auto dataset = std::make_unique<QueryDataset>(name, *m_connection);
        for (const QString& line : lines)
            dataset->SQL.Add(line);
        return dataset;
    }

    static QString errorOf(const std::function<void()>& operation)
    {
        try {
            // Only DatabaseError is caught. Any other exception leaves the test and fails it, and
            // no error gives an empty string.
            operation();
        } catch (const DatabaseError& error) {
            return error.text();
        }
        return QString();
    }

    static QStringList names(Dataset& dataset)
    {
        QStringList result;
        // Moves the dataset: it ends with Eof set and, as browsing shows, stays on the last row,
        // so callers that check the current row afterwards must move again.
        for (dataset.First(); !dataset.Eof(); dataset.Next())
            result << dataset.FieldByName(QStringLiteral("name")).AsString();
        return result;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<TestDatabase>();
        m_connection = std::make_unique<Connection>();
        // The path is a file path or a server address, depending on the store.
        m_connection->open(m_store->path());
    }

    void cleanup()
    {
        // Closed before the store it points at is removed.
        m_connection.reset();
        m_store.reset();
    }

    void rowOperationsOnClosedDatasetFail_data()
    {
        QTest::addColumn<int>("operation");
        const char* names[] = {"First", "Next", "Locate", "Append", "Edit", "Post", "Delete"};
        // The row index picks the matching operation in the test's array, so both lists must keep
        // the same order.
        for (int i = 0; i < 7; ++i)
            QTest::newRow(names[i]) << i;
    }

    void rowOperationsOnClosedDatasetFail()
    {
        QFETCH(int, operation);
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        // Every operation is tried on a table that was never opened, and each must give the same
        // error naming the dataset.
        const std::function<void()> operations[] = {
            [&] { groups->First(); },
            [&] { groups->Next(); },
            [&] { groups->Locate(QStringLiteral("code"), {1}, 0); },
            [&] { groups->Append(); },
            [&] { groups->Edit(); },
            [&] { groups->Post(); },
            [&] { groups->Delete(); },
        };
        QCOMPARE(errorOf(operations[operation]),
                 QStringLiteral("TableGroup: Cannot perform this operation on a closed dataset"));
    }

    void closedDatasetReadsAsEmptyText()
    {
        m_store->addGroup(1, QStringLiteral("خانواده"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        // Only the Name column is declared. Lookups by "name" and "NAME" both succeed, so field
        // names match without regard to case.
        groups->addField(QStringLiteral("TableGroupName"), QStringLiteral("Name"));
        // Unlike row operations, reading a field of a closed dataset does not fail: it gives empty
        // text, before opening and again after closing.
        QCOMPARE(groups->FieldByName(QStringLiteral("name")).AsString(), QString());
        groups->Open();
        QCOMPARE(groups->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("خانواده"));
        groups->Close();
        QCOMPARE(groups->FieldByName(QStringLiteral("name")).AsString(), QString());
    }

    // Rows known for a statement stand in for it only while the query holds exactly
    // that statement, and not when whoever opens it found none to give.
    void knownRowsStandInOnlyForTheirStatement_data()
    {
        // opening is 0 to open the statement as set, 1 to set new lines first, and 2 to open with
        // no answer given.
        QTest::addColumn<int>("opening");
        QTest::addColumn<QStringList>("listed");
        // asked is how many times the answerer must have been called.
        QTest::addColumn<int>("asked");
        // The known rows hold one row that is not in the table, so seeing its name proves that the
        // answer stood in for the statement.
        QTest::newRow("statement as set") << 0 << QStringList{QStringLiteral("از حافظه")} << 1;
        QTest::newRow("lines set anew since")
            << 1 << QStringList{QStringLiteral("ب"), QStringLiteral("الف")} << 0;
        // With no answer, the statement itself runs, sorted by name.
        QTest::newRow("no rows found beforehand")
            << 2 << QStringList{QStringLiteral("الف"), QStringLiteral("ب")} << 0;
    }

    void knownRowsStandInOnlyForTheirStatement()
    {
        QFETCH(int, opening);
        QFETCH(QStringList, listed);
        QFETCH(int, asked);
        m_store->addGroup(1, QStringLiteral("الف"));
        m_store->addGroup(2, QStringLiteral("ب"));
        const QStringList statement{QStringLiteral("select * from grp"), QStringLiteral("order by name")};
        QueryDataset groups(QStringLiteral("Groups"), *m_connection);
        int answers = 0;
        // setStatement stores the lines and the answerer. Each call is counted, and the answer's
        // shape is taken from a statement over Grp that returns no rows but has the same columns,
        // with _rowid_ first.
        groups.setStatement(statement, [&] {
            ++answers;
            const Statement columns(*m_connection, QStringLiteral("SELECT _rowid_, * FROM Grp WHERE 1 = 0"));
            Dataset::KnownRows known{Snapshot(2), Dataset::shapeOf(columns, true)};
            known.rows.append(9, {9, QStringLiteral("از حافظه")});
            return std::optional<Dataset::KnownRows>(std::move(known));
        });
        // setStatement writes its lines into SQL as given.
        QCOMPARE(groups.SQL.lines(), statement);
        if (opening == 0) {
            groups.Open();
        } else if (opening == 1) {
            // Once the lines differ from the statement the answer was given for, Open runs the new
            // text and never asks the answerer. The rows then come by code descending.
            groups.SQL.Clear();
            groups.SQL.Add(QStringLiteral("select * from grp"));
            groups.SQL.Add(QStringLiteral("order by code desc"));
            groups.Open();
        } else {
            // openAnswered with nullopt runs the statement directly, without calling the answerer.
            groups.openAnswered(std::nullopt);
        }
        QCOMPARE(names(groups), listed);
        QCOMPARE(answers, asked);
        // In all three cases the rows can be written back, including those that came from the
        // answer.
        QVERIFY(groups.canModify());
    }

    void browsingWalksEveryRowAndSetsEof()
    {
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        // On an empty table, Open leaves Eof set and First keeps it set.
        groups->Open();
        QVERIFY(groups->Eof());
        groups->First();
        QVERIFY(groups->Eof());
        groups->Close();

        m_store->addGroup(3, QStringLiteral("الف"));
        m_store->addGroup(7, QStringLiteral("ب"));
        groups->Open();
        QVERIFY(!groups->Eof());
        // FieldValues gives the typed value, while AsString gives its text.
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(3));
        groups->Next();
        QVERIFY(!groups->Eof());
        QCOMPARE(groups->FieldByName(QStringLiteral("Code")).AsString(), QStringLiteral("7"));
        groups->Next();
        QVERIFY(groups->Eof());
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(7)); // stays on the last row
        groups->First();
        QVERIFY(!groups->Eof());
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(3));
    }

    void nullReadsAsEmptyTextAndNullVariant()
    {
        // Only Code is given, and as NULL, so every text column is NULL too, while Row takes the
        // autoincrement value 1.
        m_store->exec(QStringLiteral("INSERT INTO Phone (Code) VALUES (NULL)"));
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        QCOMPARE(contacts->FieldByName(QStringLiteral("code")).AsString(), QString());
        QVERIFY(contacts->FieldValues(QStringLiteral("home")).isNull());
        // Row is the first autoincrement value, so it reads as "1" even though nothing else in the
        // row has a value.
        QCOMPARE(contacts->FieldByName(QStringLiteral("row")).AsString(), QStringLiteral("1"));
    }

    void unknownFieldIsNamedInTheError()
    {
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        // The error names the field exactly as it was asked for.
        QCOMPARE(errorOf([&] { groups->FieldByName(QStringLiteral("Colour")); }),
                 QStringLiteral("TableGroup: Field 'Colour' not found"));
    }

    void openOnOpenDatasetKeepsSnapshotAndRow()
    {
        m_store->addGroup(1, QStringLiteral("الف"));
        m_store->addGroup(2, QStringLiteral("ب"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        groups->Next();
        m_store->addGroup(3, QStringLiteral("پ"));
        // Open on an open dataset does nothing: the group added meanwhile is not read, and the
        // second row stays current.
        groups->Open();
        QCOMPARE(groups->RecordCount(), 2);
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(2));
        groups->setActive(false);
        // Setting Active false then true reads again: three rows, with the first row current.
        groups->setActive(true);
        QCOMPARE(groups->RecordCount(), 3);
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(1));
    }

    void snapshotsAreIsolatedUntilReopened()
    {
        auto writer = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        auto reader =
            query(QStringLiteral("QuerySearch"), {QStringLiteral("select *"), QStringLiteral("from phone")});
        // Both are opened on the empty table before the writer posts its row.
        writer->Open();
        reader->Open();
        writer->Append();
        writer->setFieldValues(QStringLiteral("code"), 1);
        writer->setFieldValues(QStringLiteral("name"), QStringLiteral("بهرام"));
        writer->Post();
        QCOMPARE(writer->RecordCount(), 1);
        // The reader's snapshot, taken before the post, does not see the new row until it is
        // closed and opened again.
        QCOMPARE(reader->RecordCount(), 0);
        reader->Close();
        reader->Open();
        QCOMPARE(reader->RecordCount(), 1);
        QCOMPARE(reader->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("بهرام"));
    }

    void appendPostsAtTheEndWithTheStoresRowNumber()
    {
        m_store->addContact(1, QStringLiteral("اول"));
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        // Append (Browse to Insert) and Post (Insert to Browse) each emit one stateChanged, so two
        // are expected.
        QSignalSpy states(contacts.get(), &Dataset::stateChanged);
        contacts->Append();
        QCOMPARE(contacts->state(), Dataset::State::Insert);
        contacts->setFieldValues(QStringLiteral("code"), 2);
        contacts->setFieldValues(QStringLiteral("NAME"), QStringLiteral("دوم"));
        contacts->Post();
        QCOMPARE(contacts->state(), Dataset::State::Browse);
        QCOMPARE(states.count(), 2);
        // The new row goes after the one already read, so RecNo is 1 (counting from 0), and it
        // carries the row number the store gave it.
        QCOMPARE(contacts->RecNo(), 1);
        QCOMPARE(contacts->FieldByName(QStringLiteral("row")).AsString(), QStringLiteral("2"));
        // rows() joins the columns of each row with '|'.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Code, Name, Row FROM Phone ORDER BY Row")),
                 QStringList({QStringLiteral("1|اول|1"), QStringLiteral("2|دوم|2")}));
    }

    // Two group rows that no value tells apart stay two rows when one of
    // them is edited, through the table and through a query over it.
    void editChangesExactlyTheCurrentRow()
    {
        // The first two groups are identical in every column, so only row identity can tell which
        // one a write reaches.
        m_store->addGroup(5, QStringLiteral("دوستان"));
        m_store->addGroup(5, QStringLiteral("دوستان"));
        m_store->addGroup(6, QStringLiteral("همکاران"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        auto master = query(QStringLiteral("QueryMaster"),
                            {QStringLiteral("select *"), QStringLiteral("from grp"), {}});
        int pass = 0;
        // Pass 0 edits the second row through the table and pass 1 edits it through a query opened
        // after that post. The store shows the single row changed twice.
        for (Dataset* dataset : {static_cast<Dataset*>(groups.get()), static_cast<Dataset*>(master.get())}) {
            dataset->Open();
            dataset->Next();
            dataset->Edit();
            QCOMPARE(dataset->state(), Dataset::State::Edit);
            dataset->setFieldValues(QStringLiteral("name"),
                                    pass++ ? QStringLiteral("ب") : QStringLiteral("الف"));
            dataset->Post();
            QCOMPARE(dataset->RecNo(), 1);
            QCOMPARE(dataset->state(), Dataset::State::Browse);
        }
        QCOMPARE(
            m_store->rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_")),
            QStringList({QStringLiteral("5|دوستان"), QStringLiteral("5|ب"), QStringLiteral("6|همکاران")}));
        // The table is not reopened, so it still shows the value it posted rather than the one the
        // query wrote later.
        QCOMPARE(groups->FieldByName(QStringLiteral("name")).AsString(),
                 QStringLiteral("الف")); // its own snapshot
    }

    void deleteRemovesExactlyTheCurrentRow()
    {
        m_store->addGroup(5, QStringLiteral("دوستان"));
        m_store->addGroup(5, QStringLiteral("دوستان"));
        m_store->addGroup(6, QStringLiteral("همکاران"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        // The second of the two identical groups is current.
        groups->Next();
        groups->Delete();
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(6)); // the following row
        // Only one of the two code-5 groups is gone.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Code FROM Grp")),
                 QStringList({QStringLiteral("5"), QStringLiteral("6")}));
        groups->Delete();
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(5)); // the new last row
        QCOMPARE(groups->RecordCount(), 1);

        auto master = query(QStringLiteral("QueryMaster"),
                            {QStringLiteral("select *"), QStringLiteral("from grp"), {}});
        master->Open();
        // The master's snapshot holds only the one remaining group, so deleting it empties both
        // the dataset and the table.
        master->Delete();
        QVERIFY(master->Eof());
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Code FROM Grp")), QStringList());
        QCOMPARE(errorOf([&] { master->Delete(); }),
                 QStringLiteral("QueryMaster: Cannot perform this operation on an empty dataset"));
    }

    void editThenDeleteOnEmptyDatasetChangesNothing()
    {
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        groups->Edit(); // on an empty dataset this starts a new row
        QCOMPARE(groups->state(), Dataset::State::Insert);
        // Delete on the pending new row drops it without an error and goes back to Browse, so
        // nothing reaches the store.
        QCOMPARE(errorOf([&] { groups->Delete(); }), QString());
        QCOMPARE(groups->state(), Dataset::State::Browse);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT * FROM Grp")), QStringList());
    }

    void pendingRowIsDroppedByClose()
    {
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        groups->Append();
        groups->setFieldValues(QStringLiteral("code"), 1);
        groups->Close();
        groups->Open();
        // Close discarded the pending row, so neither the reopened table nor the store holds it.
        QCOMPARE(groups->RecordCount(), 0);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT * FROM Grp")), QStringList());
    }

    void assigningOutsideEditingFails()
    {
        m_store->addGroup(1, QStringLiteral("الف"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        // Browse mode refuses assignment, and the error is prefixed with the dataset's name.
        QCOMPARE(errorOf([&] { groups->setFieldValues(QStringLiteral("name"), QStringLiteral("x")); }),
                 QStringLiteral("TableGroup: Dataset not in edit or insert mode"));
    }

    // A refused write leaves the row pending: Close drops it, Append posts
    // it again when fields were assigned, Edit leaves it as it is.
    void failedPostLeavesTheRowPending()
    {
        // The store is made to refuse inserts into Grp whose Name is 'bad', giving the text 'name
        // refused'.
        m_store->addRefusal(QStringLiteral("Grp"), {QStringLiteral("INSERT")},
                            QStringLiteral("NEW.Name = 'bad'"), QStringLiteral("name refused"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        groups->Append();
        groups->setFieldValues(QStringLiteral("code"), 1);
        groups->setFieldValues(QStringLiteral("name"), QStringLiteral("bad"));
        // The refusal reaches the caller prefixed with the dataset's name, and the row stays in
        // Insert.
        QCOMPARE(errorOf([&] { groups->Post(); }), QStringLiteral("TableGroup: name refused"));
        QCOMPARE(groups->state(), Dataset::State::Insert);
        // Edit on a pending insert changes neither the mode nor the assigned values.
        groups->Edit();
        QCOMPARE(groups->state(), Dataset::State::Insert);
        QCOMPARE(groups->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("bad"));
        // Append first tries to post the pending row, so it meets the same refusal and starts no
        // new row.
        QCOMPARE(errorOf([&] { groups->Append(); }), QStringLiteral("TableGroup: name refused"));
        QCOMPARE(groups->state(), Dataset::State::Insert);
        groups->setFieldValues(QStringLiteral("name"), QStringLiteral("good"));
        groups->Append(); // posts the mended row, then starts a new one
        QCOMPARE(groups->state(), Dataset::State::Insert);
        groups->Append(); // nothing assigned: dropped
        groups->Close();
        // Only the mended row was written. The empty row appended last was never posted.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Code, Name FROM Grp")),
                 QStringList({QStringLiteral("1|good")}));
    }

    void locateFindsTheFirstMatchOrLeavesTheRow_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("expectedRow");
        // The options are a bit set. The only flag used here makes text keys match without regard
        // to case.
        const int ci = Dataset::loCaseInsensitive;
        QTest::newRow("exact") << "2"
                               << "Sara" << 0 << 1;
        QTest::newRow("case ignored") << "2"
                                      << "SARA" << ci << 1;
        QTest::newRow("case kept") << "2"
                                   << "SARA" << 0 << -1;
        // Two contacts match "ali" without case, and Locate stops at the first, row 2, not row 3.
        QTest::newRow("first of two") << "2"
                                      << "ali" << ci << 2;
        // The code key is turned into a number before comparing, so "002" and the Persian digit
        // both match code 2.
        QTest::newRow("leading zeros") << "002"
                                       << "Sara" << 0 << 1;
        QTest::newRow("persian digits") << "۲"
                                        << "Sara" << 0 << 1;
        QTest::newRow("other code") << "3"
                                    << "Sara" << ci << -1;
        // A key that is not a number matches nothing, and Locate does not fail.
        QTest::newRow("not a number") << "x"
                                      << "Sara" << ci << -1;
        QTest::newRow("persian name") << "1"
                                      << "پرستو" << ci << 0;
    }

    void locateFindsTheFirstMatchOrLeavesTheRow()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(int, options);
        QFETCH(int, expectedRow);
        // Rows 0 to 3 in table order: one contact with code 1, then three with code 2.
        m_store->addContact(1, QStringLiteral("پرستو"));
        m_store->addContact(2, QStringLiteral("Sara"));
        m_store->addContact(2, QStringLiteral("Ali"));
        m_store->addContact(2, QStringLiteral("ALI"));
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        contacts->Next();
        contacts->Next();
        contacts->Next(); // on the last row
        // Several fields are named with ';' between them, and their values come in the same order.
        const bool found = contacts->Locate(QStringLiteral("code;name"), {code, name}, options);
        QCOMPARE(found, expectedRow >= 0);
        // When nothing matches, the row stays where it was, on the last row, 3.
        QCOMPARE(contacts->RecNo(), found ? expectedRow : 3);
    }

    void fixedFieldsMustBeDelivered()
    {
        m_store->addContact(1, QStringLiteral("الف"));
        auto search = query(QStringLiteral("QuerySearch"), {QStringLiteral("select Code, Name from phone")});
        // Three fields are declared, but the statement delivers only Code and Name.
        search->addField(QStringLiteral("QuerySearchCode"), QStringLiteral("Code"));
        search->addField(QStringLiteral("QuerySearchName"), QStringLiteral("Name"));
        search->addField(QStringLiteral("QuerySearchHome"), QStringLiteral("Home"));
        // A declared field the statement does not deliver fails Open, and the query stays closed
        // with its text kept, ending in CRLF.
        QCOMPARE(errorOf([&] { search->Open(); }), QStringLiteral("QuerySearch: Field 'Home' not found"));
        QVERIFY(!search->Active());
        QCOMPARE(search->SQL.Text(), QStringLiteral("select Code, Name from phone\r\n"));
        search->SQL.Clear();
        search->SQL.Add(QStringLiteral("select * from phone"));
        // With every column selected, all three declared fields are delivered.
        search->Open();
        QCOMPARE(search->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("الف"));
        // A column without a field of its own is out of reach.
        QCOMPARE(errorOf([&] { search->FieldByName(QStringLiteral("Fax")); }),
                 QStringLiteral("QuerySearch: Field 'Fax' not found"));
    }

    void failedStatementLeavesQueryClosedWithItsText()
    {
        // The quotes do not balance, so the engine reports a syntax error.
        auto search = query(QStringLiteral("QuerySearch"),
                            {QStringLiteral("select * from phone where (name like '%'x%')")});
        const QString error = errorOf([&] { search->Open(); });
        // The engine's message is kept and prefixed with the dataset's name.
        QVERIFY2(error.startsWith(QStringLiteral("QuerySearch: ")) &&
                     error.contains(QStringLiteral("syntax error")),
                 qPrintable(error));
        QVERIFY(!search->Active());
        // A failed Open leaves the statement text as it was, still one line.
        QCOMPARE(search->SQL.Count(), 1);
    }

    void onlyOneStatementRuns()
    {
        m_store->addContact(1, QStringLiteral("الف"));
        auto search = query(QStringLiteral("QuerySearch"),
                            {QStringLiteral("select * from phone;"), QStringLiteral("delete from phone")});
        // The text is refused as a whole before anything runs, so the delete on the second line
        // never reaches the store and the count stays 1.
        QCOMPARE(errorOf([&] { search->Open(); }),
                 QStringLiteral("QuerySearch: The statement text holds more than one statement"));
        QCOMPARE(m_store->rows(QStringLiteral("SELECT count(*) FROM Phone")),
                 QStringList({QStringLiteral("1")}));
        // A closing semicolon followed by an empty line is still one statement.
        auto joined = query(QStringLiteral("ADOQuery2"), {QStringLiteral("select * from phone;"), QString()});
        joined->Open(); // a closing semicolon and blank lines are fine
        QCOMPARE(joined->RecordCount(), 1);
    }

    void joinNamesBothNameColumnsByTable()
    {
        m_store->addGroup(1, QStringLiteral("خانواده"));
        // The list gives the contact's home number.
        m_store->addContact(1, QStringLiteral("کاوه"), {QStringLiteral("021-1")});
        auto joined = query(QStringLiteral("ADOQuery2"),
                            {QStringLiteral("SELECT Grp.Code, Grp.Name, Phone.Name, Phone.Home, Phone.Row"),
                             QStringLiteral("FROM Grp INNER JOIN Phone ON Grp.Code = Phone.Code;")});
        joined->Open();
        // Code is unqualified because only Grp.Code is selected. Each Name is reached with its
        // table before it, in any case.
        QCOMPARE(joined->FieldByName(QStringLiteral("code")).AsString(), QStringLiteral("1"));
        QCOMPARE(joined->FieldByName(QStringLiteral("Grp.Name")).AsString(), QStringLiteral("خانواده"));
        QCOMPARE(joined->FieldByName(QStringLiteral("phone.name")).AsString(), QStringLiteral("کاوه"));
        QCOMPARE(joined->FieldByName(QStringLiteral("Home")).AsString(), QStringLiteral("021-1"));
        QCOMPARE(joined->FieldByName(QStringLiteral("Row")).AsString(), QStringLiteral("1"));
        // With two Name columns, the bare name is ambiguous: FindField returns null where
        // FieldByName would fail.
        QVERIFY(!joined->FindField(QStringLiteral("Name")));
        // A join is read-only, so Edit fails before any mode change.
        QCOMPARE(errorOf([&] { joined->Edit(); }),
                 QStringLiteral("ADOQuery2: Cannot modify a read-only dataset"));
    }

    void detailFollowsTheMastersCurrentRow()
    {
        m_store->addGroup(1, QStringLiteral("الف"));
        m_store->addGroup(2, QStringLiteral("ب"));
        m_store->addContact(1, QStringLiteral("a1"));
        m_store->addContact(2, QStringLiteral("b1"));
        m_store->addContact(2, QStringLiteral("b2"));
        auto master = query(QStringLiteral("QueryMaster"),
                            {QStringLiteral("select *"), QStringLiteral("from grp"), {}});
        DataSource masterSource(QStringLiteral("DataSourceMaster"));
        // The master is linked through a DataSource, the way the windows link it.
        masterSource.setDataSet(master.get());
        auto detail = query(QStringLiteral("QueryDetail"), {QStringLiteral("select *"),
                                                            QStringLiteral("from phone"),
                                                            QStringLiteral("where code=:code"),
                                                            {}});
        detail->setMasterSource(&masterSource);

        detail->Open(); // master closed: the parameter is null
        // With the master closed, :code is null and the detail finds no rows.
        QVERIFY(detail->parameter(QStringLiteral("code")).isNull());
        QCOMPARE(detail->RecordCount(), 0);
        master->Open();
        // Opening the master moves the open detail to the first group's contacts without the
        // detail being opened again.
        QCOMPARE(names(*detail), QStringList({QStringLiteral("a1")}));
        master->Next();
        // The parameter follows the master's current Code.
        QCOMPARE(detail->parameter(QStringLiteral("code")), QVariant(2));
        QCOMPARE(names(*detail), QStringList({QStringLiteral("b1"), QStringLiteral("b2")}));
        detail->Next();
        // Closing the master empties the detail.
        master->setActive(false);
        QCOMPARE(detail->RecordCount(), 0);
        master->setActive(true); // back on the first group, detail on its first row
        QCOMPARE(detail->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("a1"));

        // Writes through the detail go to the right contact.
        master->Next();
        // The master is on the second group, and the detail moves to that group's second contact.
        detail->Next();
        detail->Edit();
        detail->setFieldValues(QStringLiteral("home"), QStringLiteral("021"));
        detail->Post();
        // Only that contact's home is written. The others keep NULL, which reads as empty.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name, Home FROM Phone ORDER BY Row")),
                 QStringList({QStringLiteral("a1|"), QStringLiteral("b1|"), QStringLiteral("b2|021")}));
    }

    void emptyMasterGivesNoDetailRows()
    {
        // One contact has code 0 and one has a NULL code. Neither may match when the master has no
        // row.
        m_store->addContact(0, QStringLiteral("بی گروه"));
        m_store->exec(QStringLiteral("INSERT INTO Phone (Name) VALUES ('null code')"));
        auto master = query(QStringLiteral("QueryMaster"), {QStringLiteral("select * from grp")});
        DataSource masterSource(QStringLiteral("DataSourceMaster"));
        masterSource.setDataSet(master.get());
        auto detail =
            query(QStringLiteral("QueryDetail"), {QStringLiteral("select * from phone where code=:code")});
        detail->setMasterSource(&masterSource);
        // Grp is empty, so the master has no current row and :code is null. Comparing with null
        // matches no row, not even the one whose code is NULL.
        master->Open();
        detail->Open();
        QCOMPARE(detail->RecordCount(), 0);
    }

    void textIsStoredAndReadBackExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("persian") << QStringLiteral("گلناز ژیان‌پور");
        // Arabic letter forms must come back as written, not turned into their Persian forms.
        QTest::newRow("arabic letters kept") << QStringLiteral("علي كريمي");
        // Quotes and a comment marker are stored as a value, never run as SQL.
        QTest::newRow("quotes") << QStringLiteral("O'Neil \"x\" '');--");
        // LIKE wildcards are stored as plain characters.
        QTest::newRow("percent") << QStringLiteral("100% _x_");
        QTest::newRow("control characters") << QStringLiteral("a\tb\r\nc\x01");
        QTest::newRow("emoji") << QStringLiteral("☎️ 📞 👨‍👩‍👧");
        QTest::newRow("long") << QString(5000, QChar(0x0645));
        // Two of them and the two numbers just below and at the row length that takes wider cell entries.
        QTest::newRow("row of 8188 bytes") << QString(2043, QChar(0x0645));
        QTest::newRow("row of 8192 bytes") << QString(2044, QChar(0x0645));
        QTest::newRow("empty") << QString();
    }

    void textIsStoredAndReadBackExactly()
    {
        QFETCH(QString, text);
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        contacts->Append();
        contacts->setFieldValues(QStringLiteral("code"), 1);
        contacts->setFieldValues(QStringLiteral("name"), text);
        // The same text goes into the first and the last text column of Phone.
        contacts->setFieldValues(QStringLiteral("ad3"), text);
        contacts->Post();
        // The text is read back from the snapshot right after Post, then from the store after the
        // table is reopened.
        QCOMPARE(contacts->FieldByName(QStringLiteral("name")).AsString(), text);
        contacts->Close();
        contacts->Open();
        QCOMPARE(contacts->FieldByName(QStringLiteral("name")).AsString(), text);
        QCOMPARE(contacts->FieldByName(QStringLiteral("ad3")).AsString(), text);
    }

    void integerFieldsTakeDigitsOnly()
    {
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        groups->Append();
        // Persian digits are turned into the integer 12.
        groups->setFieldValues(QStringLiteral("code"), QStringLiteral("۱۲"));
        QCOMPARE(groups->FieldValues(QStringLiteral("code")), QVariant(12));
        // Text with a letter in it is refused with an exception, and the pending value stays 12,
        // which Post then writes.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 groups->setFieldValues(QStringLiteral("code"), QStringLiteral("12a")));
        groups->Post();
        // A file and a server name their type functions differently, but both report integer for
        // the stored value.
        const QString storedType =
            m_store->onServer() ? QStringLiteral("pg_typeof(Code)") : QStringLiteral("typeof(Code)");
        QCOMPARE(m_store->rows(QStringLiteral("SELECT %1, Code FROM Grp").arg(storedType)),
                 QStringList({QStringLiteral("integer|12")}));
    }

    // What another program does to the shared file between our read and our write.
    void writesChangeOnlyARowThatStillHoldsWhatWasRead_data()
    {
        // meanwhile is SQL run on the store between the read and the write. An empty string means
        // nothing is run.
        QTest::addColumn<QString>("meanwhile");
        // deleting selects Delete instead of an edit of the Name.
        QTest::addColumn<bool>("deleting");
        // refused means the write must fail with the "cannot be located" text.
        QTest::addColumn<bool>("refused");
        // afterwards lists the Phone rows as Row|Name|Fax once the write has been tried.
        QTest::addColumn<QStringList>("afterwards");

        const QString changed = QStringLiteral("UPDATE Phone SET Fax = '999' WHERE Row = 2");
        const QString gone = QStringLiteral("DELETE FROM Phone WHERE Row = 2");
        QTest::newRow("nothing: update")
            << QString() << false << false << QStringList({"1|سارا|", "2|NEW|", "3|سارا دوم|"});
        QTest::newRow("another field changed: update refused")
            << changed << false << true << QStringList({"1|سارا|", "2|ياسي|999", "3|سارا دوم|"});
        // Name compares without case in the store, yet a change only in letter case still refuses
        // the write: the row must hold exactly what was read.
        QTest::newRow("letter case changed: update refused")
            << QStringLiteral("UPDATE Phone SET Name = 'YASI' WHERE Row = 2") << false << true
            << QStringList({"1|سارا|", "2|YASI|", "3|سارا دوم|"});
        // Swapping one form of yeh for the other also counts as a change.
        QTest::newRow("Arabic yeh made Persian: update refused")
            << QStringLiteral("UPDATE Phone SET Name = 'یاسی' WHERE Row = 2") << false << true
            << QStringList({"1|سارا|", "2|یاسی|", "3|سارا دوم|"});
        QTest::newRow("row deleted: update refused")
            << gone << false << true << QStringList({"1|سارا|", "3|سارا دوم|"});
        QTest::newRow("nothing: delete")
            << QString() << true << false << QStringList({"1|سارا|", "3|سارا دوم|"});
        QTest::newRow("another field changed: delete refused")
            << changed << true << true << QStringList({"1|سارا|", "2|ياسي|999", "3|سارا دوم|"});
        // Deleting a row that is already gone is not an error.
        QTest::newRow("row deleted: delete is quiet")
            << gone << true << false << QStringList({"1|سارا|", "3|سارا دوم|"});
    }

    void writesChangeOnlyARowThatStillHoldsWhatWasRead()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        QFETCH(bool, refused);
        QFETCH(QStringList, afterwards);

        m_store->addContact(1, QStringLiteral("سارا"));
        m_store->addContact(1, QStringLiteral("ياسي"));
        m_store->addContact(1, QStringLiteral("سارا دوم"));
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        // The second contact, Row 2, is current (RecNo counts from 0).
        contacts->setRecNo(1);
        if (!meanwhile.isEmpty())
            m_store->exec(meanwhile);

        const QString error = errorOf([&] {
            if (deleting) {
                contacts->Delete();
                return;
            }
            contacts->Edit();
            contacts->setFieldValues(QStringLiteral("name"), QStringLiteral("NEW"));
            contacts->Post();
        });
        QCOMPARE(error, refused
                            ? QStringLiteral("TableSabt: Row cannot be located for updating. Some values may "
                                             "have been changed since it was last read.")
                            : QString());
        // When the write is refused, the store keeps what the other program made of the row.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Row, Name, Fax FROM Phone ORDER BY Row")), afterwards);
        // A refused row stays as it was read, for the user to see.
        QCOMPARE(contacts->RecordCount(), 3 - (deleting && !refused ? 1 : 0));
    }

    // A group another program deleted: SQLite gives its row number to the next group
    // added, which a write meant for the deleted group must not reach.
    void writesMissAGroupThatTookAFreedRowNumber_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::newRow("rename") << false;
        QTest::newRow("delete") << true;
    }

    void writesMissAGroupThatTookAFreedRowNumber()
    {
        // On a server, a freed row number is never given out again.
        if (m_store->onServer())
            QSKIP("reuses a freed row number, which only a file does");
        QFETCH(bool, deleting);
        m_store->addGroup(1, QStringLiteral("خانواده"));
        m_store->addGroup(2, QStringLiteral("دوستان"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        // The second group, with rowid 2, is current.
        groups->setRecNo(1);
        m_store->exec(QStringLiteral("DELETE FROM Grp WHERE Code = 2"));
        // Grp has no AUTOINCREMENT, so SQLite gives the next row one more than the largest rowid
        // left: 1 + 1 = 2, the deleted group's number.
        m_store->addGroup(3, QStringLiteral("همسایه"));
        QCOMPARE(m_store->rows(QStringLiteral("SELECT rowid FROM Grp WHERE Code = 3")), QStringList({"2"}));

        const QString error = errorOf([&] {
            if (deleting) {
                groups->Delete();
                return;
            }
            groups->Edit();
            groups->setFieldValues(QStringLiteral("name"), QStringLiteral("رفقا"));
            groups->Post();
        });
        // The row at rowid 2 no longer holds what was read, so both the rename and the delete are
        // refused.
        QVERIFY2(error.startsWith(QStringLiteral("TableGroup: Row cannot be located for updating.")),
                 qPrintable(error));
        // The store is unchanged by the refused write.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY _rowid_")),
                 QStringList({"1|خانواده", "3|همسایه"}));
    }

    void refreshRecordReadsTheRowAsTheFileHoldsItNow()
    {
        m_store->addContact(1, QStringLiteral("سارا"), {QStringLiteral("111")});
        m_store->addContact(1, QStringLiteral("یاسی"));
        m_store->addContact(1, QStringLiteral("مینا"));
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        // Row 1 is changed and Row 2 deleted behind the open table.
        m_store->exec(QStringLiteral("UPDATE Phone SET Home = '222', Code = NULL WHERE Row = 1"));
        m_store->exec(QStringLiteral("DELETE FROM Phone WHERE Row = 2"));

        // RefreshRecord reads the current row, Row 1, again from the store and returns true
        // because it still exists.
        QVERIFY(contacts->RefreshRecord());
        QCOMPARE(contacts->FieldByName(QStringLiteral("home")).AsString(), QStringLiteral("222"));
        QVERIFY(contacts->FieldValues(QStringLiteral("code")).isNull());
        // The refreshed row is what a later write compares with.
        contacts->Edit();
        contacts->setFieldValues(QStringLiteral("fax"), QStringLiteral("9"));
        contacts->Post();

        contacts->Next();
        // Row 2 is gone: RefreshRecord returns false and drops it from the snapshot, and the next
        // row, Row 3, becomes current.
        QVERIFY(!contacts->RefreshRecord());
        QCOMPARE(contacts->RecordCount(), 2);
        QCOMPARE(contacts->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("مینا"));
        // Row 1 was written against its refreshed values, and Row 3 is untouched.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Row, Code, Home, Fax FROM Phone ORDER BY Row")),
                 QStringList({"1||222|9", "3|1||"}));
    }

    // Read again on a thread and a connection of their own, the rows shown stay until the
    // new ones are in; the current row stays the same contact, by its identity.
    void refreshShowsTheOldRowsUntilTheNewAreIn_data()
    {
        QTest::addColumn<bool>("wholeTable");
        QTest::newRow("query") << false;
        QTest::newRow("table") << true;
    }

    void refreshShowsTheOldRowsUntilTheNewAreIn()
    {
        QFETCH(bool, wholeTable);
        m_store->addContact(1, QStringLiteral("الف"));
        m_store->addContact(1, QStringLiteral("ب"));
        m_store->addContact(1, QStringLiteral("پ"));
        std::unique_ptr<TableDataset> table =
            this->table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        std::unique_ptr<QueryDataset> query = this->query(
            QStringLiteral("QuerySearch"), {QStringLiteral("select * from phone order by row desc")});
        // The same steps run on either dataset. The table reads rows in Row order and the query in
        // descending order.
        Dataset& contacts = wholeTable ? static_cast<Dataset&>(*table) : *query;
        const auto refreshing = [&] { return wholeTable ? table->isRefreshing() : query->isRefreshing(); };
        contacts.Open();
        // Row 2 is made current before the changes.
        QVERIFY(contacts.Locate(QStringLiteral("Row"), {2}, 0));
        m_store->exec(QStringLiteral("UPDATE Phone SET Name = 'ب۲' WHERE Row = 2"));
        m_store->exec(QStringLiteral("DELETE FROM Phone WHERE Row = 1"));
        // While the old snapshot is open, Row 2 is renamed, Row 1 deleted and Row 4 added.
        m_store->addContact(1, QStringLiteral("ت"));
        const QStringList before = wholeTable ? QStringList{"الف", "ب", "پ"} : QStringList{"پ", "ب", "الف"};

        // refresh returns at once with the read still running.
        wholeTable ? table->refresh() : query->refresh();
        QVERIFY(refreshing());
        // Until the new rows are in, the current row and every row shown are the old ones, and
        // Locate works on them.
        QCOMPARE(contacts.FieldValues(QStringLiteral("name")).toString(), QStringLiteral("ب"));
        QCOMPARE(names(contacts), before);
        QVERIFY(contacts.Locate(QStringLiteral("Row"), {2}, 0));
        // QTRY_VERIFY lets the event loop run until the refresh ends.
        QTRY_VERIFY(!refreshing());
        // The current row is still Row 2, found by its identity, now with its new name.
        QCOMPARE(contacts.FieldValues(QStringLiteral("Row")).toInt(), 2);
        QCOMPARE(contacts.FieldValues(QStringLiteral("name")).toString(), QStringLiteral("ب۲"));
        QCOMPARE(names(contacts), wholeTable ? QStringList({"ب۲", "پ", "ت"}) : QStringList({"ت", "پ", "ب۲"}));
        // The rows read elsewhere are written through as those read here.
        QVERIFY(contacts.Locate(QStringLiteral("Row"), {3}, 0));
        contacts.Edit();
        contacts.setFieldValues(QStringLiteral("home"), QStringLiteral("۹"));
        contacts.Post();
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Row, Name, Home FROM Phone ORDER BY Row")),
                 QStringList({"2|ب۲|", "3|پ|۹", "4|ت|"}));
    }

    // An answerer that is reading its rows is waited for; the statement is not run. One
    // that cannot tell them has the statement read elsewhere. A newer statement, or the
    // dataset closed or opened meanwhile, wins over the refresh.
    void refreshWaitsForTheAnswerOrGivesWay()
    {
        m_store->addContact(1, QStringLiteral("الف"));
        m_store->addContact(1, QStringLiteral("ب"));
        // Every query's first row serves as the answer given below.
        auto every = query(QStringLiteral("Every"), {QStringLiteral("select * from phone")});
        every->Open();
        const QStringList lines{QStringLiteral("select * from phone where name = 'ب'")};
        bool answerKnown = false;
        bool answerComing = true;
        auto contacts = std::make_unique<QueryDataset>(QStringLiteral("QuerySearch"), *m_connection);
        // The second callback tells whether an answer is on its way. While it says yes and none is
        // known, refresh waits instead of running the statement.
        contacts->setStatement(
            lines,
            [&]() -> std::optional<Dataset::KnownRows> {
                if (!answerKnown)
                    return std::nullopt;
                // Not what the statement gives: the rows shown are the answer's.
                return Dataset::KnownRows{Snapshot::subset(every->snapshot(), {0}), every->shape()};
            },
            [&] { return answerComing; });
        contacts->refresh();
        QVERIFY(contacts->isRefreshing());
        // The dataset was never opened, and the waiting refresh does not open it.
        QVERIFY(!contacts->Active());
        QTest::qWait(50);
        QVERIFY(contacts->isRefreshing());
        answerKnown = true;
        // answerMayHaveCome asks again. The answer is known now, and the refresh ends at once with
        // the answer's row.
        contacts->answerMayHaveCome();
        QVERIFY(!contacts->isRefreshing());
        QCOMPARE(names(*contacts), QStringList{"الف"});

        // No answer and none coming: the statement is read elsewhere.
        answerKnown = false;
        answerComing = false;
        // With no answer known and none coming, the statement runs in the background, while the
        // answer's row stays shown until it ends.
        contacts->refresh();
        QVERIFY(contacts->isRefreshing());
        QCOMPARE(names(*contacts), QStringList{"الف"});
        QTRY_VERIFY(!contacts->isRefreshing());
        QCOMPARE(names(*contacts), QStringList{"ب"});

        // Closed, or opened with another statement, meanwhile.
        contacts->refresh();
        // Closing ends the refresh at once, and its result, arriving later, does not open the
        // dataset again.
        contacts->Close();
        QVERIFY(!contacts->isRefreshing());
        QTest::qWait(100);
        QVERIFY(!contacts->Active());
        contacts->Open();
        // The refresh started here reads the old statement. After the dataset is closed and opened
        // with new text, its result must not replace the new rows.
        contacts->refresh();
        contacts->Close();
        contacts->SQL.Clear();
        contacts->SQL.Add(QStringLiteral("select * from phone where name = 'الف'"));
        contacts->Open();
        QTest::qWait(100);
        QCOMPARE(names(*contacts), QStringList{"الف"});
    }

    // The entry window's contact, added by another program since the table was read, is
    // read alone by its identity.
    void locateStoredRowReadsARowAddedElsewhere()
    {
        m_store->addContact(1, QStringLiteral("الف"));
        auto contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        // This contact is added after the table was read, with a home value.
        m_store->addContact(2, QStringLiteral("ب"), {QStringLiteral("۱۲")});
        // Row 1 is in the snapshot and becomes current.
        QVERIFY(contacts->LocateStoredRow(1));
        QCOMPARE(contacts->FieldValues(QStringLiteral("name")).toString(), QStringLiteral("الف"));
        // Row 2 is not in the snapshot, so it is read alone and added, bringing the count to 2.
        QVERIFY(contacts->LocateStoredRow(2));
        QCOMPARE(contacts->RecordCount(), 2);
        QCOMPARE(contacts->FieldValues(QStringLiteral("home")).toString(), QStringLiteral("۱۲"));
        // No Row 3 exists: the call returns false and Row 2 stays current.
        QVERIFY(!contacts->LocateStoredRow(3));
        QCOMPARE(contacts->FieldValues(QStringLiteral("Row")).toInt(), 2);
        // The row read alone can be written back like any other.
        contacts->Edit();
        contacts->setFieldValues(QStringLiteral("fax"), QStringLiteral("۳"));
        contacts->Post();
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Row, Name, Fax FROM Phone ORDER BY Row")),
                 QStringList({"1|الف|", "2|ب|۳"}));
    }

    void storesRowNumberIsReadOnly_data()
    {
        QTest::addColumn<bool>("throughQuery");
        QTest::addColumn<bool>("inserting");
        QTest::newRow("table, new row") << false << true;
        QTest::newRow("table, edited row") << false << false;
        QTest::newRow("query, new row") << true << true;
        QTest::newRow("query, edited row") << true << false;
    }

    void storesRowNumberIsReadOnly()
    {
        QFETCH(bool, throughQuery);
        QFETCH(bool, inserting);
        m_store->addContact(1, QStringLiteral("سارا"));
        std::unique_ptr<Dataset> contacts;
        if (throughQuery)
            contacts = query(QStringLiteral("QueryDetail"), {QStringLiteral("select * from phone")});
        else
            contacts = table(QStringLiteral("TableSabt"), QStringLiteral("Phone"));
        contacts->Open();
        // The test holds a pending new row or a pending edit before trying to set Row.
        if (inserting)
            contacts->Append();
        else
            contacts->Edit();
        // A server folds the names of columns that a dataset takes without declared fields.
        const QString rowColumn = m_store->onServer() ? QStringLiteral("row") : QStringLiteral("Row");
        // The error names the column as the dataset knows it.
        QCOMPARE(errorOf([&] { contacts->setFieldValues(QStringLiteral("row"), 50); }),
                 contacts->Name() + QStringLiteral(": Field '%1' cannot be modified").arg(rowColumn));
        QVERIFY(contacts->FieldByName(QStringLiteral("Row")).isReadOnly());
        // Cancel discards the pending row, so the store still holds only Row 1.
        contacts->Cancel();
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Row FROM Phone")), QStringList({"1"}));
    }

    // A server that goes away and comes back: the operation that finds the
    // connection dropped fails and says so, the next one connects again.
    void droppedServerConnectionIsMadeAnewByTheNextOperation()
    {
        if (!m_store->onServer())
            QSKIP("a file has no connection to drop");
        m_store->addGroup(1, QStringLiteral("دوستان"));
        auto groups = table(QStringLiteral("TableGroup"), QStringLiteral("Grp"));
        groups->Open();
        // Restarting the test server drops every open connection, including this dataset's.
        QVERIFY(restartTestServer());

        // Close needs no server. Open is the first operation to find the connection gone: it fails
        // and leaves the dataset closed.
        groups->Close();
        const QString lost = errorOf([&] { groups->Open(); });
        QVERIFY2(lost.startsWith(QStringLiteral("TableGroup: The connection to the server was lost")),
                 qPrintable(lost));
        QVERIFY(!groups->Active());
        // The next Open connects again, and reads and writes work.
        groups->Open();
        QCOMPARE(names(*groups), QStringList{QStringLiteral("دوستان")});
        groups->Edit();
        groups->setFieldValues(QStringLiteral("name"), QStringLiteral("همکاران"));
        groups->Post();
        // The test's own connection was dropped too: its first statement fails.
        m_store->rows(QStringLiteral("SELECT 1"));
        // The call above, which is expected to fail and whose result is ignored, lets this query
        // run on a new connection.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp")),
                 QStringList{QStringLiteral("همکاران")});
    }

    // Two writers that each look at the store before writing (a copy into empty
    // tables, an import adding a missing group): the second waits for the first's
    // commit and sees what it wrote, on a file as on a server.
    void secondWriterWaitsForTheFirstAndSeesItsCommit()
    {
        Connection second;
        // A second connection to the same store.
        second.open(m_store->path());
        // The first connection takes the write transaction before the thread starts.
        m_connection->beginWriting();
        std::atomic<bool> began{false};
        QString seen;
        // The thread's beginWriting must wait until the first connection commits, and began
        // records whether it got through too early.
        std::thread writer([&] {
            try {
                second.beginWriting();
                began = true;
                Statement count(second, QStringLiteral("SELECT count(*) FROM Grp"));
                count.step();
                seen = count.text(0);
                second.execute(QStringLiteral("COMMIT"));
            } catch (const DatabaseError& error) {
                seen = error.text();
            }
        });
        // After 500 ms the thread must still be waiting.
        QTest::qWait(500);
        const bool beganTooEarly = began;
        m_connection->execute(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (1, 'دوستان')"));
        m_connection->execute(QStringLiteral("COMMIT"));
        // seen is written in the thread and read here only after the join.
        writer.join();
        QVERIFY(!beganTooEarly);
        // The waiting writer counts the group the first one committed.
        QCOMPARE(seen, QStringLiteral("1"));
    }

    // A writer kept waiting past the statement time limit is told so, and is left
    // outside any transaction.
    void writerWaitingPastTheTimeLimitIsToldSo()
    {
        if (!m_store->onServer())
            QSKIP("a file waits for its busy timeout");
        // Sets the server's statement time limit to 1 second. The scope guard removes the setting
        // even if a check fails.
        qputenv("PHONEBOOK_SERVER_TIMEOUT", "1");
        const auto limit = qScopeGuard([] { qunsetenv("PHONEBOOK_SERVER_TIMEOUT"); });
        Connection second;
        second.open(m_store->path());
        m_connection->beginWriting();
        // second waits on the lock the first connection holds until the server ends the statement
        // after 1 second.
        const QString error = errorOf([&] { second.beginWriting(); });
        QCOMPARE(error,
                 QStringLiteral("The server ended the statement at its time limit of 1 seconds; nothing "
                                "was written."));
        // The failed begin leaves the second connection in no transaction.
        QVERIFY(!second.inTransaction());
        // Once the first connection rolls back, the second can begin and end a transaction of its
        // own.
        m_connection->execute(QStringLiteral("ROLLBACK"));
        second.beginWriting();
        second.execute(QStringLiteral("ROLLBACK"));
    }

    // A change sent just before the server's processes stopped: the program stops
    // waiting at its deadline and says nothing was written, and the server, once it
    // runs again, does not write it after all; the next try writes it once.
    void changeSentToAFrozenServerIsNotWrittenLater()
    {
        if (!m_store->onServer())
            QSKIP("a file has no server to stop");
        qputenv("PHONEBOOK_SERVER_TIMEOUT", "1");
        const auto limit = qScopeGuard([] { qunsetenv("PHONEBOOK_SERVER_TIMEOUT"); });
        Connection desk;
        desk.open(m_store->path());
        const QString sql = QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (7, 'دیر')");
        // The statement is prepared before the server stops.
        Statement insert(desk, sql);
        QVERIFY(freezeTestServer(true));
        // The guard starts the server again if a check fails before the explicit restart below.
        auto resume = qScopeGuard([] { freezeTestServer(false); });
        QElapsedTimer waited;
        waited.start();
        const QString error = errorOf([&] { insert.step(); });
        // The program's own 6-second deadline ends the wait, not the server's 1-second limit,
        // which a stopped server cannot apply. The bounds allow for scheduling delay.
        QVERIFY2(waited.elapsed() >= 6000 && waited.elapsed() < 9000,
                 qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(error,
                 QStringLiteral("The server did not answer within 6 seconds; nothing was written. The next "
                                "operation connects again."));
        // The connection is gone and with it the transaction: no ROLLBACK to wait for.
        QVERIFY(!desk.inTransaction());
        QVERIFY(freezeTestServer(false));
        // The server already runs again, so the guard must not resume it a second time.
        resume.dismiss();
        // Time for the server to read and run whatever reached it before it stopped.
        QTest::qWait(2000);
        // Nothing was written, even after the server had time to run whatever reached it.
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp")), QStringList());
        // A new Statement on the same connection connects again and writes the row once.
        Statement(desk, sql).step();
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp")), QStringList{QStringLiteral("دیر")});
    }

    // A role the schema or a table is closed to is told which right it lacks, not
    // that the tables are missing.
    void roleWithoutUsageIsToldTheRightItLacks()
    {
        if (!m_store->onServer())
            QSKIP("a file has no roles");
        const QString path = m_store->path();
        Connection admin;
        // The administrative connection uses the same address with the postgres user.
        admin.open(QString(path).replace(QStringLiteral("//phonebook@"), QStringLiteral("//postgres@")));
        // A role left over from an earlier run is dropped first.
        admin.execute(QStringLiteral("DROP ROLE IF EXISTS phonebook_clerk"));
        admin.execute(QStringLiteral("CREATE ROLE phonebook_clerk LOGIN"));
        // Whatever the role owns or was granted is dropped before the role itself, even if a check
        // fails.
        const auto dropRole = qScopeGuard([&] {
            admin.execute(QStringLiteral("DROP OWNED BY phonebook_clerk"));
            admin.execute(QStringLiteral("DROP ROLE phonebook_clerk"));
        });
        const QString clerkPath =
            QString(path).replace(QStringLiteral("//phonebook@"), QStringLiteral("//phonebook_clerk@"));
        Connection clerk;
        // Without USAGE on the schema, opening fails with the right it lacks, and the connection
        // stays closed.
        const QString refused = errorOf([&] { clerk.open(clerkPath); });
        QVERIFY2(refused.contains(
                     QStringLiteral("the role \"phonebook_clerk\" lacks the right USAGE on the schema "
                                    "\"phonebook\"")),
                 qPrintable(refused));
        QVERIFY(!clerk.isOpen());

        admin.execute(QStringLiteral("GRANT USAGE ON SCHEMA phonebook TO phonebook_clerk"));
        clerk.open(clerkPath);
        QueryDataset groups(QStringLiteral("TableGroup"), clerk);
        groups.SQL.Add(QStringLiteral("SELECT * FROM Grp"));
        // Once the schema is usable, reading Grp fails, naming the table and the missing SELECT
        // right, prefixed with the dataset's name.
        QCOMPARE(errorOf([&] { groups.Open(); }),
                 QStringLiteral(
                     "TableGroup: permission denied for table grp: the role \"phonebook_clerk\" lacks the "
                     "right SELECT on it"));
        admin.execute(QStringLiteral("GRANT SELECT ON phonebook.grp TO phonebook_clerk"));
        groups.Open();
        // A Statement run on its own has no dataset name to prefix. The message still names the
        // missing DELETE right.
        QCOMPARE(
            errorOf([&] { Statement(clerk, QStringLiteral("DELETE FROM Grp WHERE Code = 1")).step(); }),
            QStringLiteral("permission denied for table grp: the role \"phonebook_clerk\" lacks the right "
                           "DELETE on it"));
    }

    // A query that reads two tables inside a transaction leaves the transaction
    // usable: what is written before and after it is committed together.
    void readingAJoinInsideATransactionKeepsIt()
    {
        m_store->addGroup(1, QStringLiteral("دوستان"));
        m_store->addContact(1, QStringLiteral("سارا"));
        // The transaction is begun and a group is added before the join is read.
        m_connection->beginWriting();
        m_connection->execute(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (2, 'همکاران')"));
        auto members = query(QStringLiteral("ADOQuery2"),
                             {QStringLiteral("SELECT Phone.Name, Grp.Name FROM Grp INNER JOIN Phone ON "
                                             "Grp.Code = Phone.Code")});
        members->Open();
        // Group 2 has no contacts yet, so the join counts only the stored contact.
        QCOMPARE(members->RecordCount(), 1);
        m_connection->execute(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (2, 'مینا')"));
        // The insert before the read and the one after it commit together.
        m_connection->execute(QStringLiteral("COMMIT"));
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Phone.Name, Grp.Name FROM Grp INNER JOIN Phone ON "
                                              "Grp.Code = Phone.Code ORDER BY Phone.Row")),
                 QStringList({QStringLiteral("سارا|دوستان"), QStringLiteral("مینا|همکاران")}));
    }

    // One run of the detail's statement for each move of the master, and none while
    // the master has no finished row.
    void detailRunsOncePerMasterMove()
    {
        // SQLite's trace exists only on a file connection.
        if (m_store->onServer())
            QSKIP("counts the statements with SQLite's trace");
        m_store->addGroup(1, QStringLiteral("الف"));
        m_store->addGroup(2, QStringLiteral("ب"));
        m_store->addContact(1, QStringLiteral("a1"));
        m_store->addContact(2, QStringLiteral("b1"));
        auto master = query(QStringLiteral("QueryMaster"), {QStringLiteral("select * from grp")});
        DataSource masterSource(QStringLiteral("DataSourceMaster"));
        masterSource.setDataSet(master.get());
        auto detail =
            query(QStringLiteral("QueryDetail"), {QStringLiteral("select * from phone where code=:code")});
        detail->setMasterSource(&masterSource);
        // The detail is opened while its master is still closed.
        detail->Open();

        int runs = 0;
        // SQLITE_TRACE_STMT calls back as each statement starts. Only text containing the detail's
        // parameter is counted, through the pointer to runs.
        sqlite3_trace_v2(
            m_connection->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* counter, void* statement, void*) {
                if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).contains("code=:code"))
                    ++*static_cast<int*>(counter);
                return 0;
            },
            &runs);
        // Counts the detail's runs during one step, starting from zero.
        auto runsOf = [&](const std::function<void()>& step) {
            runs = 0;
            step();
            return runs;
        };

        QCOMPARE(runsOf([&] { master->Open(); }), 1);
        QCOMPARE(runsOf([&] { master->Next(); }), 1);
        QCOMPARE(names(*detail), QStringList({"b1"}));
        QCOMPARE(runsOf([&] { master->Next(); }), 0); // already on the last group
        // Closing the master empties the detail without running its statement.
        QCOMPARE(runsOf([&] { master->Close(); }), 0);
        QCOMPARE(detail->RecordCount(), 0);
        QCOMPARE(runsOf([&] { master->Open(); }), 1);
        QCOMPARE(names(*detail), QStringList({"a1"}));

        // A group being added has no contacts yet, whatever code it is given.
        QCOMPARE(runsOf([&] {
                     master->Append();
                     master->setFieldValues(QStringLiteral("code"), 2);
                 }),
                 0);
        QCOMPARE(detail->RecordCount(), 0);
        // Posting the new group with code 2 runs the detail once, and it finds that group's
        // contact.
        QCOMPARE(runsOf([&] { master->Post(); }), 1);
        QCOMPARE(names(*detail), QStringList({"b1"}));
        // The trace is removed before runs goes out of scope, since the callback writes through a
        // pointer to it.
        sqlite3_trace_v2(m_connection->handle(), 0, nullptr, nullptr);
    }
};

QTEST_MAIN(DatasetTest)
#include "tst_dataset.moc"
