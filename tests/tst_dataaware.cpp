/*
 * Checks that widgets bound through a named DataSource follow a TableDataset or QueryDataset over
 * a fresh TestDatabase. Each test builds a dataset on the shared Connection and binds it to a
 * DataSource. It then binds a DBGrid, and sometimes a DBText, opens the dataset and compares the
 * grid model, current index and text with the dataset state and with rows read straight from the
 * store. init seeds three groups with codes 1 to 3 before every test, and cleanup tears everything
 * down after it, so no test sees another's edits. Grid edits are expected to stay in the dataset
 * until the row is left or the window hides.
 */
#include "store/BidiText.h"
#include "store/Connection.h"
#include "store/DataSource.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "store/UserText.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestDatabase.h"
#include "widgets/DBGrid.h"
#include "widgets/DBText.h"
#include "widgets/MessageBox.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <memory>

// Grids and texts bound to data sources follow the dataset's current row,
// its re-opening and a re-binding to another data source or field; an editable grid
// writes through its dataset.
class DataAwareTest : public QObject
{
    Q_OBJECT

private:
    // Recreated for each test; tests query it directly through rows to see what was really
    // written, not what the dataset holds.
    std::unique_ptr<TestDatabase> m_store;
    // Every dataset in the tests runs through this connection, and datasets are locals of each
    // test, so they are gone before cleanup drops it.
    std::unique_ptr<Connection> m_connection;

private slots:
    void init()
    {
        m_store = std::make_unique<TestDatabase>();
        // Codes 1, 2 and 3 are what later checks count on: three rows in all, two left by code >
        // 1, and codes 1 and 2 as the rows edited.
        m_store->addGroup(1, QStringLiteral("خانواده"));
        m_store->addGroup(2, QStringLiteral("دوستان"));
        m_store->addGroup(3, QStringLiteral("همکاران"));
        m_connection = std::make_unique<Connection>();
        m_connection->open(m_store->path());
    }

    void cleanup()
    {
        // The connection goes first so that it is closed before the database behind its path is
        // destroyed.
        m_connection.reset();
        m_store.reset();
    }

    void gridAndTextFollowTheCurrentRow()
    {
        // The dataset is not opened yet, so the bound grid must start with no rows and the text
        // blank.
        TableDataset groups(QStringLiteral("TableGroup"), *m_connection, QStringLiteral("Grp"));
        DataSource source(QStringLiteral("DataSourceGroupTest"));
        source.setDataSet(&groups);
        DBGrid grid;
        grid.setDataSource(&source);
        // Each column pairs a field with a header caption; the second caption is read back below
        // as the horizontal header of column 1.
        grid.setColumns({{QStringLiteral("Code"), QStringLiteral("كد")},
                         {QStringLiteral("Name"), QStringLiteral("نام گروه")}});
        DBText text;
        // The text binds by the data source's name rather than a pointer, and its lower-case field
        // name is expected to match the Name column.
        text.setDataField(QStringLiteral("name"));
        text.setDataSourceName(QStringLiteral("DataSourceGroupTest"));
        grid.show();

        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(text.text(), QString());
        // Opening puts the dataset on its first row, which both controls must pick up without any
        // further call.
        groups.Open();
        QCOMPARE(grid.model()->rowCount(), 3);
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(text.text(), QStringLiteral("خانواده"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("نام گروه"));

        groups.Next();
        QCOMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(text.text(), QStringLiteral("دوستان"));

        // A key press in the grid moves the dataset, not only the view: Next reached row 1 and one
        // Down reaches row 2, so RecNo counts from zero like the grid row.
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(groups.RecNo(), 2);
        QCOMPARE(text.text(), QStringLiteral("همکاران"));

        // Closing empties the model and clears the text; reopening returns both to the first row
        // rather than the row that was current.
        groups.setActive(false);
        QCOMPARE(grid.model()->rowCount(), 0);
        QCOMPARE(text.text(), QString());
        groups.setActive(true);
        QCOMPARE(grid.currentIndex().row(), 0);
        QCOMPARE(text.text(), QStringLiteral("خانواده"));

        // Re-pointing the data source re-binds both controls.
        QueryDataset named(QStringLiteral("QueryNamed"), *m_connection);
        named.SQL.Add(QStringLiteral("select * from grp where code > 1"));
        named.Open();
        // Pointing the source at an already open query must rebuild the grid from the query's two
        // rows, codes 2 and 3.
        source.setDataSet(&named);
        QCOMPARE(grid.model()->rowCount(), 2);
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("دوستان"));
        QCOMPARE(text.text(), QStringLiteral("دوستان"));
    }

    void gridEditsWriteThroughTheDataset()
    {
        TableDataset groups(QStringLiteral("TableGroup"), *m_connection, QStringLiteral("Grp"));
        DataSource source(QStringLiteral("DataSourceEdit"));
        source.setDataSet(&groups);
        DBGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({DBGridColumn(QStringLiteral("Code")), DBGridColumn(QStringLiteral("Name"))});
        grid.show();
        groups.Open();
        grid.setFocus();

        // setData only puts the dataset into Edit: the store still holds the old name until the
        // row is left.
        QVERIFY(grid.model()->setData(grid.model()->index(0, 1), QStringLiteral("فامیل")));
        QCOMPARE(groups.state(), Dataset::State::Edit);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp WHERE Code = 1")),
                 QStringList({"خانواده"}));
        QTest::keyClick(&grid, Qt::Key_Down); // leaving the row posts it
        QCOMPARE(groups.state(), Dataset::State::Browse);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp WHERE Code = 1")),
                 QStringList({"فامیل"}));

        // From row 1 the first Down reaches the last row and the second appends an insert row, so
        // the model briefly has four rows.
        QTest::keyClick(&grid, Qt::Key_Down);
        QTest::keyClick(&grid, Qt::Key_Down); // past the last row: a new row
        QCOMPARE(groups.state(), Dataset::State::Insert);
        QCOMPARE(grid.model()->rowCount(), 4);
        QTest::keyClick(&grid, Qt::Key_Up); // left untouched: dropped
        QCOMPARE(groups.state(), Dataset::State::Browse);
        QCOMPARE(grid.model()->rowCount(), 3);

        // setNextAnswer scripts the confirmation dialog and lastText reads back its prompt; with
        // Cancel, Ctrl+Delete must leave all three records.
        MessageBox::setNextAnswer(QMessageBox::Cancel);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(MessageBox::lastText(), QStringLiteral("Delete record?"));
        QCOMPARE(groups.RecordCount(), 3);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        // The current row and code are taken before the confirmed delete so that the store can be
        // checked afterwards for that record's absence.
        const int row = groups.RecNo();
        const QString code = groups.FieldByName(QStringLiteral("code")).AsString();
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(groups.RecordCount(), 2);
        QVERIFY(!m_store->rows(QStringLiteral("SELECT Code FROM Grp")).contains(code));
        QVERIFY(row >= 0);
    }

    // A number is shown with the marks that keep its typed order; the editor gets and
    // writes back the stored text alone.
    void gridEditsNumbersAsStored()
    {
        const QString number = QStringLiteral("٠٢١-٨٨٧٧");
        // The second contact gets no number, which comes back as an empty string in the final
        // check.
        m_store->addContact(1, QStringLiteral("مینا"), {number});
        m_store->addContact(1, QStringLiteral("نادر"));
        TableDataset contacts(QStringLiteral("TableSabt"), *m_connection, QStringLiteral("Phone"));
        DataSource source(QStringLiteral("DataSourceNumbers"));
        source.setDataSet(&contacts);
        DBGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({DBGridColumn(QStringLiteral("Name")), DBGridColumn(QStringLiteral("Home"))});
        contacts.Open();
        // The direction flag is set on the field of the opened dataset, and it is what makes the
        // grid show the text wrapped by BidiText::leftToRight.
        contacts.FieldByName(QStringLiteral("Home")).setReadsLeftToRight(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));

        const QModelIndex home = grid.model()->index(0, 1);
        QCOMPARE(home.data(Qt::DisplayRole).toString(), BidiText::leftToRight(number));
        // This makes sure the wrapping really changes the text, so the editor check below cannot
        // pass just because both texts are equal.
        QVERIFY(home.data(Qt::DisplayRole).toString() != number);
        grid.setFocus();
        grid.setCurrentIndex(home);
        // F2 opens the in-place editor, which takes focus, so it is found as the application's
        // focus widget.
        QTest::keyClick(&grid, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), number);
        // End then 5 appends a digit; the store must then hold the original number followed by 5,
        // with no direction marks written back.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClick(editor, Qt::Key_5);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(&grid, Qt::Key_Down); // leaving the row posts it
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Home FROM Phone ORDER BY Row")),
                 QStringList({number + QLatin1Char('5'), QString()}));
    }

    // What leaves the grid (a copy, a drag, a screen reader's cell name) is the text the
    // user reads without the invisible marks around a number, so that it can be searched
    // for and dialled elsewhere.
    void cellsLeaveTheGridAsPlainText()
    {
        const QString number = QStringLiteral("021-44001122");
        m_store->addContact(2, QStringLiteral("مینا"), {number});
        TableDataset contacts(QStringLiteral("TableSabt"), *m_connection, QStringLiteral("Phone"));
        DataSource source(QStringLiteral("DataSourcePlain"));
        source.setDataSet(&contacts);
        DBGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({DBGridColumn(QStringLiteral("Code")), DBGridColumn(QStringLiteral("Name")),
                         DBGridColumn(QStringLiteral("Home"))});
        // Read-only must still allow copying, dragging and reading cells through accessibility.
        grid.setReadOnly(true);
        contacts.Open();
        contacts.FieldByName(QStringLiteral("Home")).setReadsLeftToRight(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QModelIndex home = grid.model()->index(0, 2);
        QVERIFY(home.data(Qt::DisplayRole).toString() != number);

        grid.setFocus();
        grid.setCurrentIndex(home);
        // Clearing first ensures that the clipboard text comes from this Ctrl+C and not from an
        // earlier copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), number);

        // Making the Home cell current selected the whole row, three cells, which is what a drag
        // of that row carries.
        const QModelIndexList dragged = grid.selectionModel()->selectedIndexes();
        QCOMPARE(dragged.size(), 3);
        QVERIFY(home.flags() & Qt::ItemIsDragEnabled);
        std::unique_ptr<QMimeData> mime(grid.model()->mimeData(dragged));
        // The mime text joins the row's cells with tabs; the code cell is whichever digit form
        // UserText::pick returns, and the number carries no marks.
        QCOMPARE(mime->text(), UserText::pick(QStringLiteral("2"), QStringLiteral("۲")) + u'\t' +
                                   QStringLiteral("مینا") + u'\t' + number);

        // The grid's accessible table interface gives cells by row and column, and the name of
        // cell (0, 2) must be the bare number too.
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&grid);
        QVERIFY(table && table->tableInterface());
        QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 2);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), number);
    }

    void closingTheWindowKeepsTypedChanges()
    {
        TableDataset groups(QStringLiteral("TableGroup"), *m_connection, QStringLiteral("Grp"));
        DataSource source(QStringLiteral("DataSourceClosing"));
        source.setDataSet(&groups);
        QWidget window;
        DBGrid grid(&window);
        grid.setDataSource(&source);
        grid.setColumns({DBGridColumn(QStringLiteral("Code")), DBGridColumn(QStringLiteral("Name"))});
        window.show();
        groups.Open();
        // Row 1 is edited and not left; only hiding the parent window may post the change.
        QVERIFY(grid.model()->setData(grid.model()->index(1, 1), QStringLiteral("رفقا")));
        window.hide();
        QCOMPARE(groups.state(), Dataset::State::Browse);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp WHERE Code = 2")), QStringList({"رفقا"}));
        // The vertical header shows an arrow on the edited, current row 1 and nothing on row 0.
        QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("▶"));
        QCOMPARE(grid.model()->headerData(0, Qt::Vertical).toString(), QString());
    }

    // The rows are laid out anew only when the source or a column's field really
    // changes; binding again to what is bound leaves the grid and the text following
    // the current row as before.
    void rebindingResetsTheGridOnlyOnAChange_data()
    {
        // otherSource picks laterSource over source, secondField is the field bound to column 1,
        // and resets is the expected count of modelReset signals.
        QTest::addColumn<bool>("otherSource");
        QTest::addColumn<QString>("secondField");
        QTest::addColumn<int>("resets");
        QTest::newRow("same source and fields") << false << QStringLiteral("Name") << 0;
        QTest::newRow("other source") << true << QStringLiteral("Name") << 1;
        // Rebinding column 1 from Name to Code changes a field, so exactly one reset is expected,
        // the same as for another source.
        QTest::newRow("other field") << false << QStringLiteral("Code") << 1;
    }

    void rebindingResetsTheGridOnlyOnAChange()
    {
        QFETCH(bool, otherSource);
        QFETCH(QString, secondField);
        QFETCH(int, resets);
        TableDataset groups(QStringLiteral("TableGroup"), *m_connection, QStringLiteral("Grp"));
        DataSource source(QStringLiteral("DataSourceRebind"));
        source.setDataSet(&groups);
        QueryDataset later(QStringLiteral("QueryLater"), *m_connection);
        later.SQL.Add(QStringLiteral("select * from grp where code > 1"));
        DataSource laterSource(QStringLiteral("DataSourceRebindLater"));
        laterSource.setDataSet(&later);
        DBGrid grid;
        grid.setDataSource(&source);
        grid.setColumns({DBGridColumn(QStringLiteral("Code")), DBGridColumn(QStringLiteral("Name"))});
        DBText text;
        text.setDataField(QStringLiteral("name"));
        text.setDataSource(&source);
        grid.show();
        groups.Open();
        later.Open();

        // The spy starts after the first binding and both opens, so it counts only the resets
        // caused by the rebinding calls.
        QSignalSpy modelResets(grid.model(), &QAbstractItemModel::modelReset);
        DataSource* bound = otherSource ? &laterSource : &source;
        grid.setDataSource(bound);
        grid.setColumnField(0, QStringLiteral("Code"));
        grid.setColumnField(1, secondField);
        // The text is rebound with the same calls in every data row, so it is only checked for
        // still following the current row.
        text.setDataSource(bound);
        text.setDataField(QStringLiteral("name"));
        QCOMPARE(modelResets.count(), resets);

        Dataset* shown = bound->DataSet();
        // Next moves whichever dataset is now bound to its second record, and the grid's current
        // row and arrow must follow it in every case.
        shown->Next();
        QCOMPARE(grid.currentIndex().row(), 1);
        QCOMPARE(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("▶"));
        // A number the store keeps as a number is shown in Persian digits, a text as stored.
        QCOMPARE(grid.model()->index(1, 1).data().toString(),
                 UserText::persianDigits(shown->FieldValues(secondField).toString()));
        // The text shows the stored name as is, unlike a grid cell, which may be put into Persian
        // digits.
        QCOMPARE(text.text(), shown->FieldValues(QStringLiteral("name")).toString());
    }

    void readOnlyGridChangesNothing()
    {
        TableDataset groups(QStringLiteral("TableGroup"), *m_connection, QStringLiteral("Grp"));
        DataSource source(QStringLiteral("DataSourceReadOnly"));
        source.setDataSet(&groups);
        DBGrid grid;
        // Read-only is set before the source and columns are bound, so it must hold from the
        // start.
        grid.setReadOnly(true);
        grid.setDataSource(&source);
        grid.setColumns({DBGridColumn(QStringLiteral("Name"))});
        grid.show();
        groups.Open();
        grid.setFocus();
        // Typing, Insert and Ctrl+Delete are each tried; none may start an edit, add a row or
        // remove one, and setData must refuse.
        QTest::keyClicks(&grid, QStringLiteral("abc"));
        QTest::keyClick(&grid, Qt::Key_Insert);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 0), QStringLiteral("x")));
        QCOMPARE(groups.state(), Dataset::State::Browse);
        QCOMPARE(m_store->rows(QStringLiteral("SELECT Name FROM Grp")),
                 QStringList({"خانواده", "دوستان", "همکاران"}));
    }
};

// PROGRAM_TEST_MAIN runs the test class, and the moc include provides the meta-object code for the
// Q_OBJECT class defined in this source file.
PROGRAM_TEST_MAIN(DataAwareTest)
#include "tst_dataaware.moc"
