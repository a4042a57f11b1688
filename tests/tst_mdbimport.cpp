/*
 * Tests the conversion of an original desktop database's tables into a new SQLite file, and the
 * import of its contacts into a database that already exists. FakeSource, filled by directory(),
 * feeds MdbImport::run. Run writes dbphone.mdb into a temporary folder and returns counts and the
 * file's path. rows() reads that file back through raw SQLite, while convertedContacts() reads it
 * through ContactExchange::load to feed ContactExchange::importRecords.
 */
#include "exchange/ContactExchange.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"
#include "tests/support/TestDatabase.h"
#include "tools/MdbImport.h"
#include "tools/TableSource.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Tables as an original desktop database file gives them.
class FakeSource : public TableSource
{
public:
    // The importer sees a table only if it has an entry here, since tableNames() lists these keys.
    QHash<QString, QStringList> columns;
    // Rows per table, each holding values in that table's column order; a table with no entry
    // yields no rows.
    QHash<QString, QList<QVariantList>> data;

    QStringList tableNames() const override { return columns.keys(); }
    QStringList columnNames(const QString& table) const override { return columns.value(table); }
    QList<QVariantList> rows(const QString& table) const override { return data.value(table); }
};

FakeSource directory()
{
    FakeSource source;
    // The source says GRP, code and name while the tests read Grp, Code and Name from the result,
    // so the conversion has to match these names without regard to case.
    source.columns["GRP"] = {"code", "name"};
    source.data["GRP"] = {{qint64(1), QStringLiteral("خانواده")},
                          {qint64(2), QStringLiteral("دوستان 'قدیمی'")}};
    source.columns["Phone"] = {"Row",     "Code", "Name",    "Home", "Company", "Fax", "Mobil", "City",
                               "Factory", "Pish", "Postcod", "Ad1",  "Ad2",     "Ad3", "Extra"};
    // Builds one Phone row in the column order above; only Row, Code, Name and City vary, and a
    // null QVariant stands for an empty field.
    auto contact = [](qint64 row, qint64 code, const QVariant& name, const QVariant& city) {
        return QVariantList{row,
                            code,
                            name,
                            QStringLiteral("021-1"),
                            QVariant(),
                            QVariant(),
                            QStringLiteral("0912"),
                            city,
                            QVariant(),
                            QStringLiteral("021"),
                            QStringLiteral("۱۲۳"),
                            QStringLiteral("خیابان\r\nاول"),
                            QVariant(),
                            QVariant(),
                            QStringLiteral("ignored")};
    };
    // Rows arrive in Row order 7, 3, 5, and the names hold quotes, an apostrophe, a comma and a
    // character outside the basic plane, so any reordering or mangled quoting shows up.
    source.data["Phone"] = {contact(7, 2, QStringLiteral("علي كريمي"), QStringLiteral("تهران")),
                            contact(3, 1, QStringLiteral("ژاله 📞"), QVariant()),
                            contact(5, 1, QStringLiteral("O'Neil, \"x\""), QStringLiteral("رشت"))};
    return source;
}

// The contacts as the main window's tools menu reads an original file: the
// file made into a new database by the companion command, read back whole.
QList<ContactRecord> convertedContacts()
{
    // Declared before the connection so the connection is destroyed first, closing the file before
    // the folder is removed on return.
    QTemporaryDir folder;
    Connection converted;
    converted.open(MdbImport::run(directory(), folder.path()).database);
    return ContactExchange::load(converted);
}

// Returns each result row as its columns joined by '|', with SQL NULL written as <null> so it
// differs from empty text.
QStringList rows(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    QStringList result;
    {
        // The statement lives in its own block so its destructor runs before sqlite3_close.
        Statement statement(db, QString::fromUtf8(sql));
        while (statement.step()) {
            QStringList columns;
            for (int i = 0; i < statement.columnCount(); ++i)
                columns << (statement.value(i).isNull() ? QStringLiteral("<null>") : statement.text(i));
            result << columns.join('|');
        }
    }
    sqlite3_close(db);
    return result;
}

} // namespace

// Converting the tables of an original desktop database into a new file.
class MdbImportTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsTextsExactlyInRowOrder()
    {
        QTemporaryDir folder;
        const MdbImport::Summary summary = MdbImport::run(directory(), folder.path());
        QCOMPARE(summary.groups, 2);
        QCOMPARE(summary.contacts, 3);
        QCOMPARE(rows(summary.database, "SELECT Code, Name FROM Grp"),
                 QStringList({"1|خانواده", "2|دوستان 'قدیمی'"}));
        // Source rows 3, 5, 7 become Row 1, 2, 3: rows are numbered afresh in the original Row
        // order, with Code kept and texts kept exactly, including the CR LF in Ad1.
        QCOMPARE(rows(summary.database,
                      "SELECT Row, Code, Name, City, Company, Postcod, Ad1 FROM Phone ORDER BY Row"),
                 QStringList({"1|1|ژاله 📞|<null>|<null>|۱۲۳|خیابان\r\nاول",
                              "2|1|O'Neil, \"x\"|رشت|<null>|۱۲۳|خیابان\r\nاول",
                              "3|2|علي كريمي|تهران|<null>|۱۲۳|خیابان\r\nاول"}));
    }

    // Into a database that is there already: each contact under its group, by name
    // and code, in Row order; given up on the way, nothing is added.
    void addsToADatabaseThatIsThere()
    {
        TestDatabase db;
        db.addGroup(1, QStringLiteral("دوستان 'قدیمی'")); // the source's group 2, under another code
        ContactImportOptions options;
        bool toldOfProgress = false;
        // Reassigned on every call, so the flag holds the verdict on the last report only.
        options.progress = [&toldOfProgress](int done, int total) {
            toldOfProgress = done == 0 && total == 3;
            return true;
        };
        const ContactExchange::Summary summary =
            ContactExchange::importRecords(db.path(), convertedContacts(), options);
        QVERIFY(toldOfProgress);
        QCOMPARE(summary.contactsAdded, 3);
        // Source group 2 matches the existing code 1 by name, so only source group 1 is created;
        // its two contacts go to the new group, and the contact of code 2 goes to code 1.
        QCOMPARE(summary.groupsCreated, 1);
        QCOMPARE(db.rows(QStringLiteral("SELECT p.Name, g.Name FROM Phone p JOIN Grp g ON g.Code = p.Code "
                                        "ORDER BY p.Row")),
                 (QStringList{QStringLiteral("ژاله 📞|خانواده"), QStringLiteral("O'Neil, \"x\"|خانواده"),
                              QStringLiteral("علي كريمي|دوستان 'قدیمی'")}));

        // Duplicates are allowed, so cancelling through progress is what stops this run; the call
        // must throw and leave the first run's three contacts as they are.
        options.allowDuplicates = true;
        options.progress = [](int, int) { return false; };
        QVERIFY_THROWS_EXCEPTION(DatabaseError,
                                 ContactExchange::importRecords(db.path(), convertedContacts(), options));
        QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("3")});
    }

    void refusesSourcesWithoutThePhoneTables_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("no Grp") << "Grp"
                                << "has no table Grp";
        QTest::newRow("no Fax column") << "Fax"
                                       << "has no column Fax";
    }

    void refusesSourcesWithoutThePhoneTables()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        FakeSource source = directory();
        if (damage == "Grp")
            source.columns.remove("GRP");
        else
            source.columns["Phone"].removeAll(damage);
        QTemporaryDir folder;
        QString error;
        // error stays empty when run does not throw, and the check below then fails, printing it.
        try {
            MdbImport::run(source, folder.path());
        } catch (const DatabaseError& e) {
            error = e.text();
        }
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!QFile::exists(folder.filePath("dbphone.mdb")));
    }

    void neverOverwritesADatabase()
    {
        QTemporaryDir folder;
        MdbImport::run(directory(), folder.path());
        // The second run finds dbphone.mdb already in the folder and must throw; a count of 3
        // shows the first file is intact.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, MdbImport::run(directory(), folder.path()));
        QCOMPARE(rows(folder.filePath("dbphone.mdb"), "SELECT count(*) FROM Phone"), QStringList({"3"}));
    }
};

QTEST_GUILESS_MAIN(MdbImportTest)
#include "tst_mdbimport.moc"
