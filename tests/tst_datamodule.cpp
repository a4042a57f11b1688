/*
 * Builds the global data module TDM through the DM pointer and checks it against a fresh
 * TestDatabase whose folder is made the working folder, so the module finds its file there. The
 * checks cover the names and order of its child components, the statement text of each query, the
 * declared fields of every dataset and the links between datasets and data sources. They also
 * cover which datasets are open right after construction and how the search query reopens with its
 * last statement. Other tests compare the stored table layout with Schema's server statements, and
 * check the DatabaseError text when the file or its tables cannot be used. cleanup deletes DM
 * before the store goes, then restores the folder.
 */
#include "data/Schema.h"
#include "data/UnitDM.h"
#include "store/DataSource.h"
#include "store/DatabaseError.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QRegularExpression>
#include <memory>

// The data module: its components, statements and fields, what it opens when
// it is made, and how it fails when the file is not usable.
class DataModuleTest : public QObject
{
    Q_OBJECT

private:
    // The database each test works on: made fresh in init and reset in cleanup only after DM is
    // gone.
    std::unique_ptr<TestDatabase> m_store;
    // The working folder as it was before init, put back in cleanup so later tests and the runner
    // see the folder they started with.
    QString m_previousFolder;

private slots:
    void init()
    {
        m_store = std::make_unique<TestDatabase>();
        m_previousFolder = QDir::currentPath();
        // The module opens its file relative to the current folder, so the test database's folder
        // must be current before any TDM is built.
        QDir::setCurrent(m_store->folder());
    }

    void cleanup()
    {
        // Deleting a null DM does nothing, which covers tests that never build the module and
        // those whose construction threw before DM was assigned.
        delete DM;
        // Reset so a second delete cannot happen and the next test starts from null.
        DM = nullptr;
        QDir::setCurrent(m_previousFolder);
        // Dropped last, after the module that used it has been deleted.
        m_store.reset();
    }

    void componentsStatementsAndFieldsAreInPlace()
    {
        DM = new TDM;
        QStringList components;
        // children() keeps creation order, so the comparison below checks the order in which the
        // module makes its components as well as their names.
        for (QObject* child : DM->children())
            components << child->objectName();
        QCOMPARE(components, QStringList({"DataSourceGroup", "DataSourceSearch", "DataSourceMaster",
                                          "DataSourceDetail", "TableSabt", "TableGroup", "QuerySearch",
                                          "QueryMaster", "QueryDetail", "DataSource1", "ADOQuery2"}));
        // Text() ends every line with CRLF, so a blank last line shows as a doubled CRLF, as in
        // the master and detail statements below.
        QCOMPARE(DM->QuerySearch->SQL.Text(),
                 QStringLiteral("select *\r\nfrom phone\r\n\rorder by name collate nocase\r\n"));
        QCOMPARE(DM->QueryMaster->SQL.Text(), QStringLiteral("select *\r\nfrom grp\r\n\r\n"));
        QCOMPARE(DM->QueryDetail->SQL.Text(),
                 QStringLiteral("select *\r\nfrom phone\r\nwhere code=:code\r\n\r\n"));
        // The join is compared line by line, and its second line keeps its closing semicolon.
        QCOMPARE(DM->ADOQuery2->SQL.lines(),
                 QStringList({"SELECT Grp.Code, Grp.Name, Phone.Name, Phone.Home, Phone.Company, Phone.Fax, "
                              "Phone.Mobil, Phone.City, Phone.Factory, Phone.Pish, Phone.Postcod, Phone.Ad1, "
                              "Phone.Ad2, Phone.Ad3, Phone.Row",
                              "FROM Grp INNER JOIN Phone ON Grp.Code = Phone.Code;"}));

        // Each entry pairs the field's own name with the column it reads, for example
        // "ADOQuery2Code=Code".
        QStringList joinFields;
        for (const auto& field : DM->ADOQuery2->Fields())
            joinFields << field->Name() + "=" + field->FieldName();
        // Both tables have a Name column, so the join's two Name fields keep the table before the
        // column. Code is unqualified even though the statement selects Grp.Code.
        QCOMPARE(joinFields.mid(0, 3), QStringList({"ADOQuery2Code=Code", "ADOQuery2GrpName=Grp.Name",
                                                    "ADOQuery2PhoneName=Phone.Name"}));
        // 15 is the three fields checked above plus the twelve Phone columns from Home to Row
        // checked further down. TableSabt holds all 14 Phone columns.
        QCOMPARE(DM->ADOQuery2->Fields().size(), size_t(15));
        QCOMPARE(DM->TableSabt->Fields().size(), size_t(14));
        // Phone's columns in table order; each dataset names its field by prefixing its own name,
        // so TableSabt gives "TableSabtHome=Home".
        const QStringList contactColumns{"Code",    "Name", "Home",    "Company", "Fax", "Mobil", "City",
                                         "Factory", "Pish", "Postcod", "Ad1",     "Ad2", "Ad3",   "Row"};
        for (Dataset* dataset :
             std::initializer_list<Dataset*>{DM->TableSabt, DM->QuerySearch, DM->QueryDetail}) {
            QStringList fields;
            QStringList leftToRight;
            for (const auto& field : dataset->Fields()) {
                fields << field->Name() + "=" + field->FieldName();
                // Only the six columns in the expected list below carry the left-to-right flag,
                // and the flag is the same in all three datasets that read Phone.
                if (field->readsLeftToRight())
                    leftToRight << field->FieldName();
            }
            QStringList expected;
            for (const QString& column : contactColumns)
                expected << dataset->Name() + column + "=" + column;
            QCOMPARE(fields, expected);
            QCOMPARE(leftToRight, QStringList({"Home", "Company", "Fax", "Mobil", "Pish", "Postcod"}));
        }
        // The group table and the master query both expose exactly Grp's two columns, Code then
        // Name.
        for (Dataset* dataset : std::initializer_list<Dataset*>{DM->TableGroup, DM->QueryMaster}) {
            QStringList fields;
            for (const auto& field : dataset->Fields())
                fields << field->Name() + "=" + field->FieldName();
            QCOMPARE(fields, QStringList({dataset->Name() + "Code=Code", dataset->Name() + "Name=Name"}));
        }
        // After the first three fields, the join's remaining fields are the Phone columns from
        // Home on, without a table prefix.
        QCOMPARE(joinFields.mid(3),
                 QStringList({"ADOQuery2Home=Home", "ADOQuery2Company=Company", "ADOQuery2Fax=Fax",
                              "ADOQuery2Mobil=Mobil", "ADOQuery2City=City", "ADOQuery2Factory=Factory",
                              "ADOQuery2Pish=Pish", "ADOQuery2Postcod=Postcod", "ADOQuery2Ad1=Ad1",
                              "ADOQuery2Ad2=Ad2", "ADOQuery2Ad3=Ad3", "ADOQuery2Row=Row"}));
        // The named field members are the same objects the datasets hold: Row is the last field of
        // TableSabt and Code the first of QueryMaster.
        QCOMPARE(DM->TableSabtRow, DM->TableSabt->Fields().back().get());
        QCOMPARE(DM->QueryMasterCode, DM->QueryMaster->Fields().front().get());
        QCOMPARE(DM->QueryDetailRow->DataSet(), DM->QueryDetail);
        QCOMPARE(DM->DataSourceDetail->DataSet(), DM->QueryDetail);
        QCOMPARE(DM->DataSource1->DataSet(), DM->ADOQuery2);
        // QueryDetail takes its master link from DataSourceMaster, so its :code parameter follows
        // the master query's current row.
        QCOMPARE(DM->QueryDetail->masterSource(), DM->DataSourceMaster);
    }

    // Files and servers made earlier hold these tables: a new one must be laid out alike,
    // down to the text of each declaration.
    void storedLayoutStaysAsFilesAndServersHaveIt()
    {
        // The SQLite declarations are compared as stored text, so the line breaks, the two-space
        // indent and the letter case must match.
        const QString phone = QStringLiteral("CREATE TABLE Phone (\n"
                                             "  Code INTEGER,\n"
                                             "  Name TEXT COLLATE NOCASE,\n"
                                             "  Home TEXT COLLATE NOCASE,\n"
                                             "  Company TEXT COLLATE NOCASE,\n"
                                             "  Fax TEXT COLLATE NOCASE,\n"
                                             "  Mobil TEXT COLLATE NOCASE,\n"
                                             "  City TEXT COLLATE NOCASE,\n"
                                             "  Factory TEXT COLLATE NOCASE,\n"
                                             "  Pish TEXT COLLATE NOCASE,\n"
                                             "  Postcod TEXT COLLATE NOCASE,\n"
                                             "  Ad1 TEXT COLLATE NOCASE,\n"
                                             "  Ad2 TEXT COLLATE NOCASE,\n"
                                             "  Ad3 TEXT COLLATE NOCASE,\n"
                                             "  Row INTEGER PRIMARY KEY AUTOINCREMENT\n"
                                             ")");
        const QString groups = QStringLiteral("CREATE TABLE Grp (\n"
                                              "  Code INTEGER,\n"
                                              "  Name TEXT COLLATE NOCASE\n"
                                              ")");
        // Only a file store has sqlite_master. Rows with sql text come in creation order: Phone,
        // then the sqlite_sequence table that SQLite creates with the first AUTOINCREMENT table,
        // then Grp and its index.
        if (!m_store->onServer())
            QCOMPARE(m_store->rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL "
                                                  "ORDER BY rowid")),
                     QStringList({phone, QStringLiteral("CREATE TABLE sqlite_sequence(name,seq)"), groups,
                                  QStringLiteral("CREATE INDEX GrpCode ON Grp (Code)")}));
        // The position of the phone table is found by pattern, so statements that come before it
        // do not affect the comparison. mid then takes phone, grp and the grp index.
        const QStringList server = Schema::serverCreateStatements(QStringLiteral("directory"));
        // The tables follow the text rules and come before the counter of changes.
        const qsizetype tables = server.indexOf(QRegularExpression(QStringLiteral("CREATE TABLE phone .*")));
        // On a server, each table gets a hidden identity column _rowid_ as its primary key, and
        // Phone's row is a stored column generated from it.
        QCOMPARE(
            server.mid(tables, 3),
            QStringList({QStringLiteral(
                             "CREATE TABLE phone (code integer, name text COLLATE nocase, home text COLLATE "
                             "nocase, company text COLLATE nocase, fax text COLLATE nocase, mobil text "
                             "COLLATE nocase, city text COLLATE nocase, factory text COLLATE nocase, pish "
                             "text COLLATE nocase, postcod text COLLATE nocase, ad1 text COLLATE nocase, ad2 "
                             "text COLLATE nocase, ad3 text COLLATE nocase, row bigint GENERATED ALWAYS AS "
                             "(_rowid_) STORED, _rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)"),
                         QStringLiteral("CREATE TABLE grp (code integer, name text COLLATE nocase, "
                                        "_rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)"),
                         QStringLiteral("CREATE INDEX grpcode ON grp (code)")}));
    }

    void creationOpensFourDatasets()
    {
        // A group and a contact with the same code 1, so the join has exactly one row at start-up.
        m_store->addGroup(1, QStringLiteral("خانواده"));
        m_store->addContact(1, QStringLiteral("بهرام"));
        DM = new TDM;
        QVERIFY(DM->TableSabt->Active());
        QVERIFY(DM->TableGroup->Active());
        QVERIFY(DM->QueryDetail->Active());
        QVERIFY(DM->ADOQuery2->Active());
        // The search and master queries stay closed until a window uses them.
        QVERIFY(!DM->QuerySearch->Active());
        QVERIFY(!DM->QueryMaster->Active());
        QCOMPARE(DM->QueryDetail->RecordCount(), 0); // its master is still closed
        // The datasets of every contact read their rows when first used, not at start-up:
        // a contact added since is among them, the first still current.
        m_store->addContact(1, QStringLiteral("الف"));
        // Table-qualified names pick apart the join's two Name columns: the group's name comes
        // from Grp and the contact's name from Phone.
        QCOMPARE(DM->ADOQuery2->FieldByName(QStringLiteral("Grp.Name")).AsString(),
                 QStringLiteral("خانواده"));
        QCOMPARE(DM->ADOQuery2->FieldByName(QStringLiteral("Phone.Name")).AsString(),
                 QStringLiteral("بهرام"));
        QCOMPARE(DM->ADOQuery2->RecordCount(), 2);
        QCOMPARE(DM->TableSabt->RecNo(), 0);
        // TableSabt counts the contact added after construction, so its rows were read on first
        // use. RecNo 0 is the contact added before it.
        QCOMPARE(DM->TableSabt->RecordCount(), 2);

        // The display by group's refresh: master first, then detail.
        DM->QueryMaster->setActive(false);
        DM->QueryMaster->setActive(true);
        // The detail is reopened only after the master is open, so its :code parameter takes the
        // master's current code 1 and it finds the first contact.
        DM->QueryDetail->setActive(false);
        DM->QueryDetail->setActive(true);
        QCOMPARE(DM->QueryDetail->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("بهرام"));
    }

    void searchReopensWithTheLastStatement()
    {
        // The contact added second sorts first under the statement's order by name, so the first
        // row read shows that the ordering was applied.
        m_store->addContact(1, QStringLiteral("ب"));
        m_store->addContact(1, QStringLiteral("الف"));
        DM = new TDM;
        DM->QuerySearch->setActive(false);
        DM->QuerySearch->setActive(true);
        QCOMPARE(DM->QuerySearch->FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("الف"));
        // The statement is replaced by one with no ordering, while the query is closed.
        DM->QuerySearch->Close();
        DM->QuerySearch->SQL.Clear();
        DM->QuerySearch->SQL.Add(QStringLiteral("select * from phone "));
        // The reopened query reads the two contacts in storage order.
        DM->QuerySearch->Open();
        // Added before the table read its rows: it is read with them, once.
        DM->TableSabt->Append();
        DM->TableSabt->setFieldValues(QStringLiteral("name"), QStringLiteral("پ"));
        DM->TableSabt->Post();
        // The appended contact brings TableSabt to three rows: two read from the store and the
        // pending one posted.
        QCOMPARE(DM->TableSabt->RecordCount(), 3);
        QVERIFY(DM->TableSabt->Locate(QStringLiteral("Name"), {QStringLiteral("پ")}, 0));
        QCOMPARE(DM->QuerySearch->RecordCount(), 2); // not yet refreshed
        // Toggling Active reruns the last statement set, the unordered one. It now counts three
        // rows, and the first is the contact added first.
        DM->QuerySearch->setActive(false);
        DM->QuerySearch->setActive(true);
        QCOMPARE(DM->QuerySearch->RecordCount(), 3);
        QCOMPARE(DM->QuerySearch->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("ب")); // row order
    }

    void unusableFileStopsCreation_data()
    {
        // damage is either "remove", which deletes the file, or SQL run on the store before the
        // module is built.
        QTest::addColumn<QString>("damage");
        // error is a piece of the expected DatabaseError text. Table faults are prefixed by the
        // dataset that opened the table.
        QTest::addColumn<QString>("error");
        QTest::newRow("no file") << "remove"
                                 << "Could not find file";
        QTest::newRow("no Grp table") << "DROP TABLE Grp"
                                      << "TableGroup: no such table: Grp";
        QTest::newRow("no Phone table") << "DROP TABLE Phone"
                                        << "TableSabt: no such table: Phone";
        // Phone is rebuilt without Fax by copying the other columns into P2, dropping Phone and
        // renaming P2. TableSabt declares a Fax field, so opening it fails.
        QTest::newRow("column missing")
            << "CREATE TABLE P2 AS SELECT Code, Name, Home, Company, Mobil, City, Factory, Pish, Postcod, "
               "Ad1, Ad2, "
               "Ad3, Row FROM Phone; DROP TABLE Phone; ALTER TABLE P2 RENAME TO Phone"
            << "TableSabt: Field 'Fax' not found";
        // Grp is remade with Code only, so the group table's declared Name field is not delivered.
        QTest::newRow("group name missing") << "DROP TABLE Grp; CREATE TABLE Grp (Code INTEGER)"
                                            << "TableGroup: Field 'Name' not found";
    }

    void unusableFileStopsCreation()
    {
        QFETCH(QString, damage);
        QFETCH(QString, error);
        if (damage == QLatin1String("remove"))
            QVERIFY(QFile::remove(m_store->path()));
        else
            m_store->exec(damage);
        QString text;
        // If construction does not throw, text stays empty, the check below fails and cleanup
        // deletes the module that was built.
        try {
            DM = new TDM;
        } catch (const DatabaseError& e) {
            text = e.text();
        }
        QVERIFY2(text.contains(error), qPrintable(text));
        // A removed file stays absent, so building the module does not create an empty one. A
        // damaged file is still there.
        QCOMPARE(QFile::exists(m_store->path()), damage != QLatin1String("remove"));
    }
};

QTEST_MAIN(DataModuleTest)
#include "tst_datamodule.moc"
