#include "data/Schema.h"
#include "search/SearchQuery.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/ServerText.h"
#include "store/ServerTextUpgrade.h"
#include "store/Statement.h"
#include "store/UserText.h"
#include "sync/SyncTables.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <libpq-fe.h>
#include <memory>
#include <thread>

namespace {

struct ConnectionDeleter
{
    void operator()(PGconn* server) const { PQfinish(server); }
};
using RawConnection = std::unique_ptr<PGconn, ConnectionDeleter>;

// The contacts of the store on the server and in the file: numbers inside names,
// a name with a half-space and a blank, one written together, a hamza's seat, a
// mobile number with Iran's country code.
const QList<QPair<int, QString>> Groups = {{1, "دفتر ۲"}, {2, "دفتر ۱۰"}, {3, "همکاران"}};
struct Contact
{
    int code;
    QString name;
    QString mobil;
};
const QList<Contact> Contacts = {{1, "دفتر 10", ""},
                                 {1, "دفتر 2", ""},
                                 {1, "علی‌ رضا", "0912 111 2233"},
                                 {2, "علیرضا", ""},
                                 {2, "علی رضا احمدی", ""},
                                 {3, "رضا کریمی", "+98 912 333 4455"},
                                 {3, "مسئول فنی", "00989123334455"},
                                 {3, "نیک پور", ""},
                                 {3, "دفتر ۹", ""}};

// What each search the program runs finds, in its order: each contact's name,
// the search's columns joined with '|'.
const QList<SearchQuery> Searches = {
    SearchQuery::byName("علی رضا"),  SearchQuery::byName("علیرضا"),
    SearchQuery::byName("0912 333"), SearchQuery::byName("مسؤول"),
    SearchQuery::byName("نیکپور"),   SearchQuery::byGroupName("دفتر"),
    SearchQuery::allByName(),        SearchQuery::byGroupName("دفتر").asContacts()};

QStringList rowsOf(const Connection& store, const QString& sql)
{
    QStringList rows;
    Statement statement(store, sql);
    while (statement.step()) {
        QStringList columns;
        // The server's own row identity, which no window shows, is not the file's.
        for (int i = 0; i < statement.columnCount(); ++i)
            if (statement.columnName(i) != u"_rowid_")
                columns << statement.text(i);
        rows << columns.join(u'|');
    }
    return rows;
}

void fill(Connection& store)
{
    for (const auto& [code, name] : Groups) {
        Statement group(store, "INSERT INTO Grp (Code, Name) VALUES (?, ?)");
        group.bind(1, code);
        group.bind(2, name);
        group.step();
    }
    for (const Contact& contact : Contacts) {
        Statement add(store, "INSERT INTO Phone (Code, Name, Mobil) VALUES (?, ?, ?)");
        add.bind(1, contact.code);
        add.bind(2, contact.name);
        add.bind(3, contact.mobil);
        add.step();
    }
}

} // namespace

// A directory that the previous version made on a PostgreSQL server
// (fixtures/server-store-version-1.sql: its text rules, no record of their
// version) gets the program's rules when a role that owns its tables opens it,
// once, in one transaction; a role that does not is told so and works on with
// the older rules. Needs the server named by PHONEBOOK_TEST_POSTGRES, where the
// role of the URI owns the database and the role postgres is a superuser.
class ServerUpgradeTest : public QObject
{
    Q_OBJECT

private:
    QString m_uri;
    RawConnection m_owner;
    RawConnection m_superuser;
    QString m_clerk;
    QTemporaryDir m_folder;
    Connection m_file;

    QString schema() const { return QLatin1String(Connection::ServerSchema); }

    // The URI as another role.
    QString uriAs(const QString& role) const
    {
        QString uri = m_uri;
        return uri.replace(QRegularExpression("^postgresql://[^@/]*@"), "postgresql://" + role + "@");
    }

    static RawConnection connect(const QString& uri)
    {
        RawConnection server(PQconnectdb(uri.toUtf8().constData()));
        if (PQstatus(server.get()) != CONNECTION_OK)
            qWarning("%s", PQerrorMessage(server.get()));
        return server;
    }

    // Every row of a statement, or its error; columns joined with '|'.
    static QStringList rawRows(PGconn* server, const QString& sql)
    {
        PGresult* result = PQexec(server, sql.toUtf8().constData());
        QStringList rows;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            rows << QString("error: ") + PQresultErrorMessage(result);
        for (int row = 0; status == PGRES_TUPLES_OK && row < PQntuples(result); ++row) {
            QStringList columns;
            for (int column = 0; column < PQnfields(result); ++column)
                columns << QString::fromUtf8(PQgetvalue(result, row, column));
            rows << columns.join(u'|');
        }
        PQclear(result);
        return rows;
    }

    bool ownerRuns(const QString& sql) const
    {
        const QStringList rows = rawRows(m_owner.get(), sql);
        if (rows.value(0).startsWith("error: ")) {
            qWarning("%s", qPrintable(rows.first()));
            return false;
        }
        return true;
    }

    // What identifies the rules in place: each collation of the schema with its
    // locale and number, whether the version is recorded, and the functions'
    // definitions.
    QString rules() const
    {
        return rawRows(
                   m_owner.get(),
                   "SELECT c.collname, c.colliculocale, c.oid, pg_catalog.to_regclass('phonebook.textrules') "
                   "IS NULL, (SELECT md5(string_agg(pg_catalog.pg_get_functiondef(p.oid), '' ORDER BY "
                   "p.proname)) FROM pg_catalog.pg_proc p WHERE p.pronamespace = c.collnamespace) FROM "
                   "pg_catalog.pg_collation c WHERE c.collnamespace = 'phonebook'::regnamespace ORDER BY "
                   "c.collname")
            .join(';');
    }

    int version() const { return ServerTextUpgrade::version(m_owner.get(), schema()); }
    QString collationLocale() const
    {
        return rawRows(m_owner.get(),
                       "SELECT c.colliculocale FROM pg_catalog.pg_collation c JOIN "
                       "pg_catalog.pg_namespace n ON n.oid = c.collnamespace WHERE n.nspname = "
                       "'phonebook' AND c.collname LIKE 'nocase%'")
            .join(';');
    }
    QString collationNumber() const
    {
        return rawRows(m_owner.get(), "SELECT 'phonebook.nocase'::regcollation::oid").join(';');
    }
    QString stamp() const
    {
        return rawRows(m_owner.get(), "SELECT stamp FROM phonebook.changestamp").join(';');
    }

    // The directory as the previous version left it, with the program's contacts
    // and the sync's tables (made through a read-only connection, which leaves the
    // text rules alone).
    void makeOlderStore()
    {
        QVERIFY(ownerRuns("SET client_min_messages = warning; DROP SCHEMA IF EXISTS phonebook CASCADE"));
        QFile fixture(QStringLiteral(FIXTURES "/server-store-version-1.sql"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        QVERIFY(ownerRuns(QString::fromUtf8(fixture.readAll())));
        QVERIFY(ownerRuns("RESET search_path"));
        Connection older;
        older.open(m_uri, Connection::Access::ReadOnly);
        older.execute("BEGIN");
        SyncTables::create(older);
        fill(older);
        older.execute("COMMIT");
        QCOMPARE(version(), ServerText::UnrecordedVersion);
    }

    // What the program's searches find on a store, one list a search.
    static QList<QStringList> found(const Connection& store)
    {
        QList<QStringList> lists;
        for (const SearchQuery& search : Searches)
            lists << rowsOf(store, search.statement().join('\n'));
        return lists;
    }

private slots:
    void initTestCase()
    {
        m_uri = qEnvironmentVariable("PHONEBOOK_TEST_POSTGRES");
        if (m_uri.isEmpty())
            QSKIP("PHONEBOOK_TEST_POSTGRES is not set: no PostgreSQL server to upgrade a directory on");
        m_owner = connect(m_uri);
        m_superuser = connect(uriAs("postgres"));
        QVERIFY(PQstatus(m_owner.get()) == CONNECTION_OK && PQstatus(m_superuser.get()) == CONNECTION_OK);
        m_clerk = QString("clerk%1").arg(QCoreApplication::applicationPid());
        QVERIFY(rawRows(m_superuser.get(),
                        "DROP ROLE IF EXISTS " + m_clerk + "; CREATE ROLE " + m_clerk + " LOGIN")
                    .isEmpty());
        // The same contacts in a file, the order and the matches every store must give.
        const QString file = m_folder.filePath(Schema::DatabaseFileName);
        QVERIFY(QFile(file).open(QIODevice::WriteOnly));
        Connection::createFile(file, Schema::createStatements());
        m_file.open(file);
        m_file.execute("BEGIN");
        fill(m_file);
        m_file.execute("COMMIT");
    }

    void cleanupTestCase()
    {
        if (!m_superuser)
            return;
        rawRows(m_owner.get(), "DROP SCHEMA IF EXISTS phonebook CASCADE");
        m_owner.reset();
        rawRows(m_superuser.get(), "DROP OWNED BY " + m_clerk + "; DROP ROLE IF EXISTS " + m_clerk);
    }

    void ownerOpeningAnOlderStoreGetsTheProgramsRulesOnce()
    {
        makeOlderStore();
        const QList<QStringList> inFile = found(m_file);
        // The fixture's rules are the older ones: the file finds and sorts otherwise.
        {
            Connection older;
            older.open(m_uri, Connection::Access::ReadOnly);
            QVERIFY(found(older) != inFile);
        }
        QCOMPARE(collationLocale(), "fa-IR");
        const QString rowsBefore =
            rawRows(m_owner.get(), "SELECT count(*), sum(row) FROM phonebook.phone").join(';');
        const qint64 stampBefore = stamp().toLongLong();

        Connection desk;
        desk.open(m_uri);
        QCOMPARE(desk.notice(), QString());
        QCOMPARE(version(), ServerText::RulesVersion);
        QCOMPARE(collationLocale(), "fa-IR-u-kn-true");
        QCOMPARE(
            rawRows(m_owner.get(), "SELECT phonebook.digits('+98 912 333'), phonebook.digits('0098 912')"),
            QStringList("0912333|0912"));
        QCOMPARE(found(desk), inFile);
        // Every contact kept, each under its Row; the stamp moved once, not for every row.
        QCOMPARE(rawRows(m_owner.get(), "SELECT count(*), sum(row) FROM phonebook.phone").join(';'),
                 rowsBefore);
        QCOMPARE(stamp().toLongLong(), stampBefore + 1);
        // Every column that used the collation uses the new one, and nothing is left over.
        QCOMPARE(
            rawRows(m_owner.get(),
                    "SELECT count(*) FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class r ON r.oid = "
                    "a.attrelid WHERE r.relnamespace = 'phonebook'::regnamespace AND a.attcollation = "
                    "'phonebook.nocase'::regcollation"),
            QStringList("13"));
        QVERIFY(SyncTables::exist(desk));

        // A second desk, and this one again, find the rules current and change nothing.
        const QString collation = collationNumber();
        const QString stampAfter = stamp();
        for (int i = 0; i < 2; ++i) {
            Connection again;
            again.open(m_uri);
            QCOMPARE(again.notice(), QString());
            QCOMPARE(found(again), inFile);
        }
        QCOMPARE(collationNumber(), collation);
        QCOMPARE(stamp(), stampAfter);
    }

    // Rules a later version recorded are that version's: nothing is changed back.
    void newerRulesAreLeftAlone()
    {
        makeOlderStore();
        {
            Connection upgrading;
            upgrading.open(m_uri);
        }
        QVERIFY(ownerRuns(
            QString("UPDATE phonebook.textrules SET version = %1").arg(ServerText::RulesVersion + 1)));
        const QString before = rules();
        const QString stampBefore = stamp();
        Connection desk;
        desk.open(m_uri);
        QCOMPARE(desk.notice(), QString());
        QCOMPARE(version(), ServerText::RulesVersion + 1);
        QCOMPARE(rules(), before);
        QCOMPARE(stamp(), stampBefore);
    }

    void twoDesksOpeningAtOnceUpgradeOnce()
    {
        makeOlderStore();
        const qint64 stampBefore = stamp().toLongLong();
        QString notices[2];
        QString errors[2];
        auto open = [this, &notices, &errors](int desk) {
            try {
                Connection connection;
                connection.open(m_uri);
                notices[desk] = connection.notice();
            } catch (const DatabaseError& error) {
                errors[desk] = error.text();
            }
        };
        std::thread first(open, 0);
        std::thread second(open, 1);
        first.join();
        second.join();
        QCOMPARE(errors[0] + errors[1], QString());
        QCOMPARE(notices[0] + notices[1], QString());
        QCOMPARE(version(), ServerText::RulesVersion);
        QCOMPARE(stamp().toLongLong(), stampBefore + 1);
    }

    // A view on a column the collation changes stops the upgrade: all of it is
    // rolled back and the user told why.
    void anUpgradeThatFailsLeavesTheOlderRulesWhole()
    {
        makeOlderStore();
        QVERIFY(ownerRuns("CREATE VIEW phonebook.names AS SELECT name FROM phonebook.phone"));
        const QString before = rules();
        Connection desk;
        desk.open(m_uri);
        QVERIFY2(desk.notice().contains("could not be brought up to date"), qPrintable(desk.notice()));
        QVERIFY2(desk.notice().contains("view"), qPrintable(desk.notice()));
        QCOMPARE(rules(), before);
        QCOMPARE(collationLocale(), "fa-IR");
        QCOMPARE(version(), ServerText::UnrecordedVersion);
        QCOMPARE(rowsOf(desk, "SELECT count(*) FROM phone WHERE name LIKE '%علی%'"), QStringList("3"));

        QVERIFY(ownerRuns("DROP VIEW phonebook.names"));
        Connection next;
        next.open(m_uri);
        QCOMPARE(next.notice(), QString());
        QCOMPARE(version(), ServerText::RulesVersion);
    }

    // A role that may read and write the contacts but owns none of the tables.
    void aRoleThatMayNotAlterTheTablesIsToldAndSearchesOn()
    {
        makeOlderStore();
        QVERIFY(
            rawRows(m_superuser.get(),
                    QString("GRANT USAGE ON SCHEMA phonebook TO %1; GRANT SELECT, INSERT, UPDATE, DELETE ON "
                            "ALL TABLES IN SCHEMA phonebook TO %1")
                        .arg(m_clerk))
                .isEmpty());
        const QString clerkUri = uriAs(m_clerk);
        const QString stampBefore = stamp();
        Connection desk;
        desk.open(clerkUri);
        QCOMPARE(
            desk.notice(),
            "The server's search rules are older than this program's, so searches and the order of names "
            "may differ from a file's. The owner of the directory's tables (phonebook) brings them up to "
            "date with: phonebook-tool upgrade-server " +
                Connection::shownLocation(clerkUri));
        QCOMPARE(version(), ServerText::UnrecordedVersion);
        QCOMPARE(stamp(), stampBefore);
        QCOMPARE(rowsOf(desk, SearchQuery::byName("علی").statement().join('\n')).size(), 3);
        UserText::setPersian(true);
        Connection persianDesk;
        persianDesk.open(clerkUri);
        UserText::setPersian(false);
        QVERIFY2(persianDesk.notice().startsWith(
                     "قواعد جست‌وجوی سرور از قواعد این برنامه "
                     "قدیمی‌ترند"),
                 qPrintable(persianDesk.notice()));
        QVERIFY(persianDesk.notice().contains(UserText::leftToRightPart("phonebook")));

        // The owner upgrades with the companion command; the clerk then finds as the file does.
        QProcess tool;
        tool.start(PHONEBOOK_TOOL, {"upgrade-server", m_uri});
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.readAllStandardError(), QByteArray());
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(),
                 QString("The search rules on %1 are version 2; this program's are version 2.")
                     .arg(Connection::shownLocation(m_uri)));
        Connection upgraded;
        upgraded.open(clerkUri);
        QCOMPARE(upgraded.notice(), QString());
        QCOMPARE(found(upgraded), found(m_file));
    }

    // The command refuses where there is nothing to upgrade.
    void theUpgradeCommandNeedsADirectoryOnAServer()
    {
        QVERIFY(ownerRuns("SET client_min_messages = warning; DROP SCHEMA IF EXISTS phonebook CASCADE"));
        for (const QString& location : {m_uri, m_folder.filePath(Schema::DatabaseFileName)}) {
            QProcess tool;
            tool.start(PHONEBOOK_TOOL, {"upgrade-server", location});
            QVERIFY(tool.waitForFinished(60000));
            QCOMPARE(tool.exitCode(), 1);
            const QString said = QString::fromUtf8(tool.readAllStandardError());
            QVERIFY2(said.contains(location == m_uri ? "holds no directory" : "takes a postgresql:// URI"),
                     qPrintable(said));
        }
    }
};

QTEST_MAIN(ServerUpgradeTest)
#include "tst_serverupgrade.moc"
