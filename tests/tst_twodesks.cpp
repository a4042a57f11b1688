#include "data/UnitDM.h"
#include "store/DatabaseError.h"
#include "store/TableDataset.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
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
};

QTEST_GUILESS_MAIN(TwoDesksTest)
#include "tst_twodesks.moc"
