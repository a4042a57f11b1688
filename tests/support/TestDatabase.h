#pragma once

#include "data/Schema.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/Statement.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>
#include <csignal>
#include <sqlite3.h>

// A fresh dbphone.mdb in a temporary folder, with a raw connection of its own
// for setting up rows and for reading back what the program wrote.
class TestDatabase
{
public:
    TestDatabase()
    {
        // PHONEBOOK_TEST_STORE names a server: the same tables, made afresh there.
        const QString server = qEnvironmentVariable("PHONEBOOK_TEST_STORE");
        if (!server.isEmpty()) {
            m_path = server;
            // The program started in a test finds its store there too.
            qputenv("PHONEBOOK_DATABASE", server.toUtf8());
            m_server.open(server);
            m_server.execute(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE")
                                 .arg(QLatin1String(Connection::ServerSchema)));
            for (const QString& statement :
                 Schema::serverCreateStatements(QLatin1String(Connection::ServerSchema)))
                m_server.execute(statement);
            return;
        }
        m_path = m_dir.filePath(Schema::DatabaseFileName);
        QVERIFY2(sqlite3_open(m_path.toUtf8().constData(), &m_db) == SQLITE_OK,
                 "cannot create test database");
        for (const QString& statement : Schema::createStatements())
            exec(statement);
    }
    ~TestDatabase() { sqlite3_close(m_db); }

    bool onServer() const { return m_server.isOpen(); }

    QString folder() const { return m_dir.path(); }
    QString path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    void exec(const QString& sql)
    {
        if (onServer()) {
            try {
                m_server.execute(sql);
            } catch (const DatabaseError& error) {
                QFAIL(qPrintable(error.text()));
            }
            return;
        }
        char* error = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const QString text = QString::fromUtf8(error);
            sqlite3_free(error);
            QFAIL(qPrintable(text));
        }
    }

    void addGroup(int code, const QString& name)
    {
        run(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (?, ?)"), {code, name});
    }

    void addContact(int code, const QString& name, const QStringList& rest = {})
    {
        QVariantList values{code, name};
        for (int i = 0; i < 11; ++i)
            values << (i < rest.size() ? rest[i] : QString());
        run(QStringLiteral("INSERT INTO Phone (Code, Name, Home, Company, Fax, Mobil, City, Factory, Pish, "
                           "Postcod, Ad1, Ad2, Ad3) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            values);
    }

    // A trigger that refuses each of `events` (INSERT, UPDATE) on `table` while
    // `condition` holds, with `message`, as another program's rule would; written in
    // the store's own language.
    void addRefusal(const QString& table, const QStringList& events, const QString& condition,
                    const QString& message)
    {
        const QString name = QStringLiteral("refusal%1").arg(++m_refusals);
        if (onServer()) {
            exec(
                QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF %2 THEN "
                               "RAISE EXCEPTION '%3'; END IF; RETURN NEW; END $$")
                    .arg(name, condition, message));
            exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()")
                     .arg(name, events.join(QStringLiteral(" OR ")), table));
            return;
        }
        for (const QString& event : events)
            exec(QStringLiteral(
                     "CREATE TRIGGER %1%2 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                     .arg(name, event, table, condition, message));
    }

    // Every row of a query, each row's columns joined with '|'.
    QStringList rows(const QString& sql) const
    {
        QStringList result;
        try {
            Statement statement = onServer() ? Statement(m_server, sql) : Statement(m_db, sql);
            while (statement.step()) {
                QStringList columns;
                for (int i = 0; i < statement.columnCount(); ++i)
                    columns << statement.text(i);
                result << columns.join(QLatin1Char('|'));
            }
        } catch (const DatabaseError& error) {
            return {QStringLiteral("error: ") + error.text()};
        }
        return result;
    }

private:
    void run(const QString& sql, const QVariantList& values)
    {
        try {
            Statement statement = onServer() ? Statement(m_server, sql) : Statement(m_db, sql);
            for (int i = 0; i < values.size(); ++i)
                statement.bind(i + 1, values[i]);
            statement.step();
        } catch (const DatabaseError& error) {
            QFAIL(qPrintable(error.text()));
        }
    }

    QTemporaryDir m_dir;
    QString m_path;
    sqlite3* m_db = nullptr;
    Connection m_server;
    int m_refusals = 0;
};

// Stops the throwaway server and starts it again, dropping every connection to it,
// with the command the server tests are given; whether that worked.
inline bool restartTestServer()
{
    QProcess restart;
    restart.start(QStringLiteral("sh"),
                  QProcess::splitCommand(qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES_RESTART")));
    return restart.waitForFinished(60000) && restart.exitStatus() == QProcess::NormalExit &&
           restart.exitCode() == 0;
}

// Stops (SIGSTOP) or resumes (SIGCONT) every process of the throwaway server, as a
// server whose machine hangs: connections stay open and nothing answers. Whether
// every process was found and signalled.
inline bool freezeTestServer(bool frozen)
{
    const QStringList restart =
        QProcess::splitCommand(qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES_RESTART"));
    if (restart.isEmpty())
        return false;
    QFile pidFile(restart.last() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    if (postmaster <= 0)
        return false;
    QList<qint64> processes{postmaster};
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!entry.toLongLong() || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the rest does not.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == postmaster)
            processes << entry.toLongLong();
    }
    for (const qint64 process : processes) {
        if (::kill(pid_t(process), frozen ? SIGSTOP : SIGCONT) != 0)
            return false;
    }
    return true;
}
