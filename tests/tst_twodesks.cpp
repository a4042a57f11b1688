#include "data/UnitDM.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerChangeStamp.h"
#include "store/TableDataset.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

// Two desks on one store, the other one a process of its own: what one posts
// the other sees when it reads again, and a write that meets the other's
// change is refused without losing either.
class TwoDesksTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_store;
    std::unique_ptr<TDM> m_desk;

    // Another database of the same server, written as its superuser.
    static QString otherDatabaseOf(const QString& directory)
    {
        return QString(directory).replace(QRegularExpression("//[^/]*/[^?]*"), "//postgres@/postgres");
    }

    static void writeAnotherDatabase(const QString& directory)
    {
        Connection other;
        other.open(otherDatabaseOf(directory));
        other.execute("CREATE TABLE IF NOT EXISTS public.other_writes (at timestamptz)");
        other.execute("INSERT INTO public.other_writes VALUES (now())");
    }

    // The other desk's write; its error text when refused.
    QString otherDesk(const QStringList& arguments)
    {
        QProcess desk;
        desk.setWorkingDirectory(m_store->folder());
        desk.start(DESK_CHILD, arguments);
        if (!desk.waitForFinished(60000))
            return "did not finish";
        return desk.exitCode() == 0 ? QString()
                                    : QString::fromLocal8Bit(desk.readAllStandardError()).trimmed();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<TestDatabase>();
        m_store->addGroup(1, "دوستان");
        m_store->addContact(1, "سارا");
        m_desk = std::make_unique<TDM>(m_store->path());
    }

    void cleanup()
    {
        m_desk.reset();
        m_store.reset();
    }

    void whatOneDeskPostsTheOtherSeesWhenItReadsAgain()
    {
        // Read at its first use, the table keeps its rows until it reads them again.
        QCOMPARE(m_desk->TableSabt->RecordCount(), 1);
        QCOMPARE(otherDesk({"add", "1", "مریم"}), QString());
        QCOMPARE(m_desk->TableSabt->RecordCount(), 1);
        m_desk->TableSabt->Close();
        m_desk->TableSabt->Open();
        QCOMPARE(m_desk->TableSabt->RecordCount(), 2);
        QVERIFY(m_desk->TableSabt->Locate("Name", {"مریم"}, 0));
    }

    void aWriteThatMeetsTheOthersChangeIsRefusedAndLosesNothing()
    {
        Dataset& contacts = *m_desk->TableSabt;
        QVERIFY(contacts.Locate("Name", {"سارا"}, 0));
        const QString row = contacts.FieldByName("Row").AsString();
        QCOMPARE(otherDesk({"rename", row, "سارا احمدی"}), QString());

        contacts.Edit();
        contacts.setFieldValues("name", "سارا رضایی");
        QString refused;
        try {
            contacts.Post();
        } catch (const DatabaseError& error) {
            refused = error.text();
        }
        QCOMPARE(refused, QString("TableSabt: Row cannot be located for updating. Some values may have been "
                                  "changed since it was last read."));
        contacts.Cancel();
        QCOMPARE(m_store->rows("SELECT Name FROM Phone"), QStringList{"سارا احمدی"});

        // Read again, the other desk's change is there to build on.
        contacts.Close();
        contacts.Open();
        QVERIFY(contacts.Locate("Name", {"سارا احمدی"}, 0));
        contacts.Edit();
        contacts.setFieldValues("name", "سارا رضایی");
        contacts.Post();
        QCOMPARE(m_store->rows("SELECT Name FROM Phone"), QStringList{"سارا رضایی"});
    }

    // The stamp the contacts in memory are kept by: it moves with every commit to
    // Phone or Grp, by another desk or this one, and with nothing else; unknown while
    // this desk's own transaction is open.
    void changeStampMovesWithThisDirectoryAlone()
    {
        Connection& desk = m_desk->ADOConnection;
        const QByteArray start = desk.changeStamp();
        QVERIFY(!start.isEmpty());
        QCOMPARE(desk.changeStamp(), start);
        if (m_store->onServer()) {
            writeAnotherDatabase(m_store->path());
            QCOMPARE(desk.changeStamp(), start);
        }

        QCOMPARE(otherDesk({"add", "1", "مریم"}), QString());
        const QByteArray afterContact = desk.changeStamp();
        QVERIFY(!afterContact.isEmpty() && afterContact != start);
        m_store->addGroup(2, "همکاران");
        const QByteArray afterGroup = desk.changeStamp();
        QVERIFY(!afterGroup.isEmpty() && afterGroup != afterContact);

        desk.beginWriting();
        desk.execute("UPDATE Phone SET Home = '021'");
        QVERIFY(desk.changeStamp().isEmpty());
        desk.execute("COMMIT");
        const QByteArray own = desk.changeStamp();
        QVERIFY(!own.isEmpty() && own != afterGroup);

        if (m_store->onServer()) {
            m_store->exec("TRUNCATE Grp");
            QVERIFY(desk.changeStamp() != own);
        }
    }

    // A directory made before the counter of changes: a desk whose role may create
    // it adds it; any other desk tells changes by the server's snapshot instead.
    void aDirectoryWithoutItsCounterIsGivenOneOrStillToldChanges()
    {
        if (!m_store->onServer())
            QSKIP("a file has no counter to miss");
        m_desk.reset();
        m_store->exec("DROP FUNCTION count_change() CASCADE");
        m_store->exec("DROP TABLE changestamp");
        const QString counter = ServerChangeStamp::presenceStatement(Connection::ServerSchema);

        // A role that may read the tables and nothing more.
        Connection admin;
        admin.open(otherDatabaseOf(m_store->path()));
        admin.execute("DO $$ BEGIN CREATE ROLE phonebook_reader LOGIN; EXCEPTION WHEN duplicate_object THEN "
                      "NULL; END $$");
        m_store->exec("GRANT USAGE ON SCHEMA phonebook TO phonebook_reader");
        m_store->exec("GRANT SELECT ON phone, grp TO phonebook_reader");
        Connection reader;
        reader.open(QString(m_store->path()).replace("//phonebook@", "//phonebook_reader@"));
        Connection readOnly;
        readOnly.open(m_store->path(), Connection::Access::ReadOnly);
        for (Connection* desk : {&reader, &readOnly}) {
            const QByteArray before = desk->changeStamp();
            QVERIFY(!before.isEmpty());
            m_store->addContact(1, "مریم");
            QVERIFY(!desk->changeStamp().isEmpty() && desk->changeStamp() != before);
        }
        QCOMPARE(m_store->rows(counter), QStringList{"0"});

        Connection owner;
        owner.open(m_store->path());
        const QByteArray before = owner.changeStamp();
        QVERIFY(!before.isEmpty());
        QCOMPARE(m_store->rows(counter), QStringList{"2"});
        writeAnotherDatabase(m_store->path());
        QCOMPARE(owner.changeStamp(), before);
        m_store->addContact(1, "نرگس");
        QVERIFY(!owner.changeStamp().isEmpty() && owner.changeStamp() != before);
    }
};

QTEST_GUILESS_MAIN(TwoDesksTest)
#include "tst_twodesks.moc"
