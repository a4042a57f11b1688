/*
 * Checks where PasswordStore keeps the sync password and that it gives it back unchanged.
 * initTestCase points the config home at a temporary directory, and on plain runs points the D-Bus
 * session at a socket nothing listens on, so no secret store answers and the file is expected.
 * init deletes the password file before each test. The tests then compare the place each save
 * reports with expectedPlace and read the values back through load.
 */
#include "sync/PasswordStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// The sync password: in the desktop's secret store where one runs, else in a file
// only the user may read. Run plainly, no secret store answers; run with
// PHONEBOOK_TEST_SECRET_SERVICE set (scripts/test-secret-service.sh), a GNOME
// keyring of a D-Bus session of its own does.
class PasswordStoreTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_config;
    // Read once when the test object is built; it alone decides which place every save is expected
    // to report.
    bool m_secretService = qEnvironmentVariableIsSet("PHONEBOOK_TEST_SECRET_SERVICE");

    PasswordStore::Place expectedPlace() const
    {
        return m_secretService ? PasswordStore::Place::SecretStore : PasswordStore::Place::File;
    }

    static QByteArray fileText()
    {
        QFile file(PasswordStore::fileLocation());
        // An absent or unreadable file yields an empty array, so the checks on its text still work
        // when nothing was written.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        // Set before any PasswordStore call, so fileLocation falls inside the temporary directory,
        // as the test at 411 checks.
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        if (!m_secretService)
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_config.filePath("no-bus").toUtf8());
    }

    // Without this, a file entry left by an earlier test could answer a later load.
    void init() { QFile::remove(PasswordStore::fileLocation()); }

    void keptWhereItSaysAndGivenBack()
    {
        const QUrl server(QStringLiteral("https://dav.example.org/"));
        QCOMPARE(PasswordStore::save(server, QStringLiteral("maryam"), QStringLiteral("گذرواژه ۱ x")),
                 expectedPlace());
        QCOMPARE(PasswordStore::load(server, QStringLiteral("maryam")), QStringLiteral("گذرواژه ۱ x"));
        QVERIFY(PasswordStore::fileLocation().startsWith(m_config.path() + u'/'));
        if (m_secretService) {
            // With a secret store, not even the user name may reach the file.
            QVERIFY2(!fileText().contains("maryam"), fileText().constData());
            return;
        }
        struct stat status = {};
        QCOMPARE(stat(QFile::encodeName(PasswordStore::fileLocation()).constData(), &status), 0);
        // Masking with 07777 drops the file-type bits, so only the permission bits are compared:
        // read and write for the owner alone.
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
    }

    // One entry per user and server, whichever way the server's address is typed;
    // a second save replaces the first.
    void oneEntryPerUserAndServer()
    {
        const QUrl typed(QStringLiteral("dav.example.org"));
        const QUrl withScheme(QStringLiteral("https://dav.example.org/dav/"));
        const QUrl otherServer(QStringLiteral("https://cloud.example.net"));
        const QUrl otherPort(QStringLiteral("http://127.0.0.1:5232"));
        QCOMPARE(PasswordStore::save(typed, QStringLiteral("ali"), QStringLiteral("first")), expectedPlace());
        QCOMPARE(PasswordStore::save(typed, QStringLiteral("reza"), QStringLiteral("reza's")),
                 expectedPlace());
        QCOMPARE(PasswordStore::save(otherServer, QStringLiteral("ali"), QStringLiteral("cloud")),
                 expectedPlace());
        QCOMPARE(PasswordStore::save(otherPort, QStringLiteral("ali"), QStringLiteral("local")),
                 expectedPlace());
        QCOMPARE(PasswordStore::save(withScheme, QStringLiteral("ali"), QStringLiteral("second")),
                 expectedPlace());

        // The bare host and the address with scheme and path name the same server, so "second"
        // replaced "first".
        QCOMPARE(PasswordStore::load(typed, QStringLiteral("ali")), QStringLiteral("second"));
        QCOMPARE(PasswordStore::load(typed, QStringLiteral("reza")), QStringLiteral("reza's"));
        QCOMPARE(PasswordStore::load(otherServer, QStringLiteral("ali")), QStringLiteral("cloud"));
        QCOMPARE(
            PasswordStore::load(QUrl(QStringLiteral("http://127.0.0.1:5232/ali/")), QStringLiteral("ali")),
            QStringLiteral("local"));
        // Only the port differs from otherPort, and that is enough for load to find nothing and
        // return an empty string.
        QCOMPARE(PasswordStore::load(QUrl(QStringLiteral("http://127.0.0.1:5233")), QStringLiteral("ali")),
                 QString());
        QCOMPARE(PasswordStore::load(otherServer, QStringLiteral("nobody")), QString());
        if (!m_secretService)
            QCOMPARE(fileText().count("second"), 1);
    }
};

QTEST_GUILESS_MAIN(PasswordStoreTest)
#include "tst_passwordstore.moc"
