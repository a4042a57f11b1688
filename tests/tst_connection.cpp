#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/TableDataset.h"
#include "tests/support/ImmutablePath.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A port on this machine that takes connections and never answers them, as a
// server host that hangs does.
class SilentPort
{
public:
    SilentPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(m_socket, 4) == 0 &&
            getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentPort() { close(m_socket); }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// The error text of adding a group through a dataset on the file at path.
QString addingGroupError(const QString& path)
{
    try {
        Connection connection;
        connection.open(path);
        TableDataset groups(QStringLiteral("TableGroup"), connection, QStringLiteral("Grp"));
        groups.Open();
        groups.Append();
        groups.setFieldValues(QStringLiteral("code"), 2);
        groups.Post();
    } catch (const DatabaseError& error) {
        return error.text();
    }
    return QString();
}

QString openingError(const QString& location)
{
    Connection connection;
    try {
        connection.open(location);
    } catch (const DatabaseError& error) {
        return error.text();
    }
    return QString();
}

} // namespace

// Opening the database file: only an existing SQLite database is accepted,
// nothing is ever created, and writes wait for another program's lock.
class ConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void unusableFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("missing") << QByteArray() << false << "Could not find file";
        QTest::newRow("not a database") << QByteArray(4096, 'x') << true << "file is not a database";
        QTest::newRow("text file") << QByteArray("Name,Home\nAli,021\n") << true << "file is not a database";
    }

    void unusableFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, reasonPart);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dbphone.mdb"));
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Connection connection;
        QString error;
        try {
            connection.open(path);
        } catch (const DatabaseError& e) {
            error = e.text();
        }
        QVERIFY2(error.contains(reasonPart), qPrintable(error));
        QVERIFY(!connection.isOpen());
        QCOMPARE(QFile::exists(path), exists); // nothing created
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content); // nothing changed
        }
    }

    // The address of a server is shown in messages without its password.
    void shownLocationLeavesOutThePassword_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file") << "/home/office/dbphone.mdb"
                              << "/home/office/dbphone.mdb";
        QTest::newRow("server without password") << "postgresql://phonebook@/phonebook?host=/run/postgresql"
                                                 << "postgresql://phonebook@/phonebook?host=/run/postgresql";
        QTest::newRow("server with password") << "postgresql://phonebook:s3cret@db.office:5432/phonebook"
                                              << "postgresql://phonebook@db.office:5432/phonebook";
        QTest::newRow("password alone in the query")
            << "postgresql://phonebook@db.office/phonebook?password=s3cret"
            << "postgresql://phonebook@db.office/phonebook";
        QTest::newRow("password amid the query")
            << "postgres://phonebook@db.office/phonebook?sslmode=disable&password=s3cret&connect_timeout=5"
            << "postgres://phonebook@db.office/phonebook?sslmode=disable&connect_timeout=5";
        QTest::newRow("password last, its name percent-encoded")
            << "postgresql://phonebook@db.office/phonebook?connect_timeout=5&pass%77ord=s3%63ret"
            << "postgresql://phonebook@db.office/phonebook?connect_timeout=5";
        QTest::newRow("password libpq cannot decode")
            << "postgresql://phonebook@db.office/phonebook?password=s3cret%zz"
            << "postgresql://phonebook@db.office/phonebook";
        QTest::newRow("both forms, and the key's password")
            << "postgresql://phonebook:s3cret@db.office/phonebook?sslpassword=s3cret2&password=s3cret3"
            << "postgresql://phonebook@db.office/phonebook";
    }

    void shownLocationLeavesOutThePassword()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QCOMPARE(Connection::shownLocation(location), shown);
        if (Connection::isServerLocation(location)) {
            const QString error =
                openingError(location + (location.contains(u'?') ? "&" : "?") + "host=/nonexistent");
            QVERIFY2(error.startsWith("Could not open 'postgres"), qPrintable(error));
            QVERIFY2(error.contains("phonebook@db.office") || error.contains("phonebook@/"),
                     qPrintable(error));
            QVERIFY2(!error.contains("s3cret") && !error.contains("s3%63ret"), qPrintable(error));
        }
    }

    // A server host that takes the connection and never answers ends the wait with
    // an error, after the address's own connect_timeout or the program's.
    void silentServerEndsTheWait_data()
    {
        QTest::addColumn<QString>("timeout");
        QTest::newRow("the address's own") << "?connect_timeout=2";
        QTest::newRow("the program's") << "";
    }

    void silentServerEndsTheWait()
    {
        QFETCH(QString, timeout);
        SilentPort silent;
        QVERIFY(silent.port() > 0);
        QElapsedTimer waited;
        waited.start();
        const QString error = openingError(
            QStringLiteral("postgresql://phonebook@127.0.0.1:%1/phonebook").arg(silent.port()) + timeout);
        QVERIFY2(error.contains("timeout expired"), qPrintable(error));
        if (!timeout.isEmpty())
            QVERIFY2(waited.elapsed() < Connection::ServerConnectTimeoutSeconds * 1000,
                     qPrintable(QString::number(waited.elapsed())));
    }

    void truncatedDatabaseFailsToRead()
    {
        TestDatabase store;
        for (int i = 0; i < 300; ++i)
            store.addContact(1, QString(40, QChar(0x0628)));
        QFile file(store.path());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
        file.close();
        Connection connection;
        QString error;
        try {
            connection.open(store.path());
            TableDataset contacts(QStringLiteral("TableSabt"), connection, QStringLiteral("Phone"));
            contacts.Open();
        } catch (const DatabaseError& e) {
            error = e.text();
        }
        QVERIFY2(!error.isEmpty(), "a truncated file must not read as a good one");
    }

    void missingTableFailsToOpen()
    {
        TestDatabase store;
        store.exec(QStringLiteral("DROP TABLE Grp"));
        Connection connection;
        connection.open(store.path());
        TableDataset groups(QStringLiteral("TableGroup"), connection, QStringLiteral("Grp"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, groups.Open());
        try {
            groups.Open();
        } catch (const DatabaseError& e) {
            QCOMPARE(e.text(), QStringLiteral("TableGroup: no such table: Grp"));
        }
    }

    void readOnlyFileRefusesWritesAndKeepsData()
    {
        TestDatabase store;
        store.addGroup(1, QStringLiteral("الف"));
        QFile::setPermissions(store.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        ImmutablePath immutable(store.path());
        if (QFileInfo(store.path()).isWritable() && !immutable.set)
            QSKIP("no way to make the file read-only for this user");
        Connection connection;
        connection.open(store.path());
        TableDataset groups(QStringLiteral("TableGroup"), connection, QStringLiteral("Grp"));
        groups.Open();
        groups.Append();
        groups.setFieldValues(QStringLiteral("code"), 2);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, groups.Post());
        QCOMPARE(groups.state(), Dataset::State::Insert);
        groups.Cancel();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, groups.Delete());
        QCOMPARE(store.rows(QStringLiteral("SELECT Code FROM Grp")), QStringList({"1"}));
    }

    // A folder the program may not write in, and the journal of an interrupted
    // write that cannot be undone there: the reason says so and what to do, and
    // nothing is written.
    void unwritableFolderGivesItsReason_data()
    {
        QTest::addColumn<bool>("journalLeft");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("no journal can be made") << false << "the folder";
        QTest::newRow("journal of an interrupted write")
            << true << "A write that was interrupted left its journal";
    }

    void unwritableFolderGivesItsReason()
    {
        QFETCH(bool, journalLeft);
        QFETCH(QString, reasonPart);
        TestDatabase store;
        store.addGroup(1, QStringLiteral("الف"));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dbphone.mdb"));
        if (journalLeft) {
            // A writer stopped mid-transaction: its file and journal as it left them.
            sqlite3* writer = nullptr;
            QCOMPARE(sqlite3_open(store.path().toUtf8().constData(), &writer), SQLITE_OK);
            QCOMPARE(sqlite3_exec(writer,
                                  "PRAGMA cache_size = 1; BEGIN; WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL "
                                  "SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO Grp SELECT i, "
                                  "printf('%.500c', 'x') FROM n",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            QVERIFY(
                QFile::copy(store.path() + QStringLiteral("-journal"), path + QStringLiteral("-journal")));
            QVERIFY(QFile::copy(store.path(), path));
            sqlite3_close(writer);
        } else {
            QVERIFY(QFile::copy(store.path(), path));
        }
        ImmutablePath immutable(folder.path());
        if (!immutable.set)
            QSKIP("no way to make a folder read-only for this user");
        const QString error = addingGroupError(path);
        QVERIFY2(error.contains(reasonPart), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("dbphone.mdb")), qPrintable(error));
    }

    // Another program holding the write lock for a moment delays a post; it
    // does not fail it.
    void writeWaitsForAnotherProgramsLock()
    {
        TestDatabase store;
        Connection connection;
        connection.open(store.path());
        TableDataset groups(QStringLiteral("TableGroup"), connection, QStringLiteral("Grp"));
        groups.Open();

        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(store.path().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO Grp VALUES (9, 'other')", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        std::thread holder([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        QElapsedTimer timer;
        timer.start();
        groups.Append();
        groups.setFieldValues(QStringLiteral("code"), 1);
        groups.Post();
        const qint64 waited = timer.elapsed();
        holder.join();
        sqlite3_close(other);
        QVERIFY2(waited >= 300, qPrintable(QString::number(waited)));
        QCOMPARE(store.rows(QStringLiteral("SELECT Code FROM Grp ORDER BY Code")), QStringList({"1", "9"}));
    }
};

QTEST_MAIN(ConnectionTest)
#include "tst_connection.moc"
