#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <csignal>
#include <sys/prctl.h>

// A real CardDAV server of Debian's packages on 127.0.0.1, on a free port, with
// storage in a temporary folder: Radicale (user "phone" with a password) or
// Xandikos (no authentication; it makes the address book /user/contacts/addressbook/).
//
// Which one comes from the environment variable PHONEBOOK_TEST_DAV ("radicale",
// the default, or "xandikos"), so one test program is registered twice in
// tests/CMakeLists.txt (phone_dav_test gives NAME_radicale and NAME_xandikos).
//
// stop() kills the server as a crash would; start() again brings it back on the
// same port and storage. A server started on a thread dies with that thread, and
// with the test when it dies.
class DavServer
{
public:
    enum class Kind
    {
        Radicale,
        Xandikos
    };

    static Kind kindFromEnvironment()
    {
        return qEnvironmentVariable("PHONEBOOK_TEST_DAV") == QLatin1String("xandikos") ? Kind::Xandikos
                                                                                       : Kind::Radicale;
    }

    // `tls`: Radicale over HTTPS with a self-signed certificate (certificatePath()).
    explicit DavServer(Kind kind = kindFromEnvironment(), bool tls = false) : m_kind(kind), m_tls(tls)
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
    }

    ~DavServer() { stop(); }
    DavServer(const DavServer&) = delete;
    DavServer& operator=(const DavServer&) = delete;

    Kind kind() const { return m_kind; }
    QString name() const
    {
        return m_kind == Kind::Radicale ? QStringLiteral("radicale") : QStringLiteral("xandikos");
    }
    // The program that is not installed, for QSKIP; empty when it is.
    QString missing() const
    {
        const QString program = this->program();
        if (!QFileInfo(program).isExecutable())
            return program + QStringLiteral(" is not installed");
        if (m_tls && QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            return QStringLiteral("openssl is not installed");
        return {};
    }
    bool needsPassword() const { return m_kind == Kind::Radicale; }
    QUrl baseUrl() const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/")
                        .arg(m_tls ? QLatin1String("https") : QLatin1String("http"))
                        .arg(m_port));
    }
    QString user() const { return QStringLiteral("phone"); }
    QString password() const { return QStringLiteral("s3cret pass"); }
    QString certificatePath() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString storagePath() const { return m_dir.filePath(QStringLiteral("storage")); }
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }

    // Starts the server and waits until it takes connections; false with error() on failure.
    bool start()
    {
        if (m_process.state() != QProcess::NotRunning)
            return true;
        if (!m_dir.isValid() || (m_kind == Kind::Radicale && !writeRadicaleFiles()))
            return fail(QStringLiteral("cannot write the server's files in ") + m_dir.path());
        const QString log = m_dir.filePath(QStringLiteral("server.log"));
        m_process.setStandardOutputFile(log, QIODevice::Append);
        m_process.setStandardErrorFile(log, QIODevice::Append);
        // Never outlive the test, even when it crashes.
        m_process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.start(program(), arguments());
        if (!m_process.waitForStarted(10000))
            return fail(program() + QStringLiteral(" did not start: ") + m_process.errorString());
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 20000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(500))
                return true;
            if (m_process.waitForFinished(100))
                break;
        }
        QFile written(log);
        written.open(QIODevice::ReadOnly);
        const QString said = QString::fromUtf8(written.readAll().right(2000));
        stop();
        return fail(name() + QStringLiteral(" does not answer on port ") + QString::number(m_port) +
                    QStringLiteral(":\n") + said);
    }

    // Kills the server, as a crash or a pulled cable would end it, and waits.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QString program() const
    {
        return m_kind == Kind::Radicale ? QStringLiteral("/usr/bin/radicale")
                                        : QStringLiteral("/usr/bin/xandikos");
    }

    QStringList arguments() const
    {
        if (m_kind == Kind::Radicale)
            return {QStringLiteral("--config"), m_dir.filePath(QStringLiteral("config"))};
        return {QStringLiteral("-d"),         storagePath(),
                QStringLiteral("-l"),         QStringLiteral("127.0.0.1"),
                QStringLiteral("-p"),         QString::number(m_port),
                QStringLiteral("--defaults"), QStringLiteral("--current-user-principal"),
                QStringLiteral("/user/")};
    }

    bool writeRadicaleFiles()
    {
        QFile users(m_dir.filePath(QStringLiteral("users")));
        if (!users.open(QIODevice::WriteOnly))
            return false;
        users.write((user() + QLatin1Char(':') + password() + QLatin1Char('\n')).toUtf8());
        users.close();
        QString config = QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n").arg(m_port);
        if (m_tls) {
            if (!QFile::exists(certificatePath()) && !makeCertificate())
                return false;
            config += QStringLiteral("ssl = True\ncertificate = %1\nkey = %2\n")
                          .arg(certificatePath(), m_dir.filePath(QStringLiteral("key.pem")));
        }
        config +=
            QStringLiteral("[auth]\ntype = htpasswd\nhtpasswd_filename = %1\nhtpasswd_encryption = plain\n"
                           "[storage]\nfilesystem_folder = %2\n"
                           "[rights]\ntype = owner_only\n"
                           "[logging]\nlevel = warning\n")
                .arg(users.fileName(), storagePath());
        QFile file(m_dir.filePath(QStringLiteral("config")));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        return file.write(config.toUtf8()) > 0;
    }

    bool makeCertificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), certificatePath()});
        return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
    }

    bool fail(const QString& error)
    {
        m_error = error;
        return false;
    }

    Kind m_kind;
    bool m_tls;
    quint16 m_port = 0;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};
