#include <QTest>

#include <libpq-fe.h>
#include <memory>
#include <vector>

// The throwaway PostgreSQL server the tests of the office store run against
// (scripts/test-postgres.sh, started by the postgres_server fixture): it must
// be the server version the office runs, store Persian text exactly as given,
// sort it in Persian order through ICU, and let two connections share what
// they commit, as two desks of one office do.

namespace {

using PgConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// The first column of every row a statement gives, as the bytes the server
// sent, or why the statement failed.
struct Answer
{
    bool ok = false;
    QString error;
    QByteArrayList values;
};

Answer execute(PGconn* connection, const QByteArray& sql, const QByteArrayList& parameters = {})
{
    std::vector<const char*> values;
    for (const QByteArray& parameter : parameters)
        values.push_back(parameter.constData());
    std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexecParams(connection, sql.constData(),
                                                                      int(values.size()), nullptr,
                                                                      values.data(), nullptr, nullptr, 0),
                                                         &PQclear);
    Answer answer;
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        answer.error = QString::fromUtf8(sql) + ": " + QString::fromUtf8(PQerrorMessage(connection));
        return answer;
    }
    answer.ok = true;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        answer.values.append(QByteArray(PQgetvalue(result.get(), row, 0), PQgetlength(result.get(), row, 0)));
    return answer;
}

QStringList texts(const QByteArrayList& values)
{
    QStringList list;
    for (const QByteArray& value : values)
        list.append(QString::fromUtf8(value));
    return list;
}

} // namespace

class PostgresServerTest : public QObject
{
    Q_OBJECT

    QByteArray uri;

    PgConnection openConnection()
    {
        PgConnection connection(PQconnectdb(uri.constData()), &PQfinish);
        if (PQstatus(connection.get()) != CONNECTION_OK)
            qWarning("%s: %s", uri.constData(), PQerrorMessage(connection.get()));
        else if (PQsetClientEncoding(connection.get(), "UTF8") != 0)
            qWarning("could not ask for UTF-8: %s", PQerrorMessage(connection.get()));
        else
            execute(connection.get(), "SET client_min_messages TO warning"); // no notices of IF EXISTS
        return connection;
    }

private slots:
    void initTestCase()
    {
        uri = qgetenv("PHONEBOOK_TEST_POSTGRES");
        QVERIFY2(!uri.isEmpty(),
                 "PHONEBOOK_TEST_POSTGRES names no server: run this test through ctest, whose "
                 "postgres_server fixture starts one");
        PgConnection connection = openConnection();
        QCOMPARE(PQstatus(connection.get()), CONNECTION_OK);
        // Everything this test makes lives in a schema of its own.
        for (const char* sql : {"DROP SCHEMA IF EXISTS servertest CASCADE", "CREATE SCHEMA servertest",
                                "CREATE COLLATION servertest.persian (provider = icu, locale = 'fa-IR')"}) {
            const Answer answer = execute(connection.get(), sql);
            QVERIFY2(answer.ok, qPrintable(answer.error));
        }
    }

    void cleanupTestCase()
    {
        if (uri.isEmpty())
            return;
        PgConnection connection = openConnection();
        const Answer answer = execute(connection.get(), "DROP SCHEMA IF EXISTS servertest CASCADE");
        QVERIFY2(answer.ok, qPrintable(answer.error));
    }

    void serverAnswers_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("server version 15")
            << QByteArray("SELECT current_setting('server_version_num')::int / 10000") << QStringList{"15"};
        QTest::newRow("database encoding UTF8")
            << QByteArray(
                   "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = current_database()")
            << QStringList{"UTF8"};
        QTest::newRow("client encoding UTF8") << QByteArray("SHOW client_encoding") << QStringList{"UTF8"};
        // The store connects as an ordinary role, and so do its tests.
        QTest::newRow("not a superuser")
            << QByteArray("SELECT rolsuper FROM pg_roles WHERE rolname = current_user") << QStringList{"f"};
        // پ (U+067E) comes after ت (U+062A) in code point order, but between ب and ت in the alphabet.
        QTest::newRow("Persian order: be, pe, te")
            << QByteArray(
                   "SELECT c FROM (VALUES ('ت'), ('پ'), ('ب')) v(c) ORDER BY c COLLATE servertest.persian")
            << QStringList{"ب", "پ", "ت"};
        QTest::newRow("code point order puts pe after te")
            << QByteArray("SELECT c FROM (VALUES ('ت'), ('پ'), ('ب')) v(c) ORDER BY c COLLATE \"C\"")
            << QStringList{"ب", "ت", "پ"};
        // The other letters Persian adds to the Arabic alphabet, each beside its neighbours.
        QTest::newRow("Persian order: che, zhe, gaf")
            << QByteArray(
                   "SELECT c FROM (VALUES ('گ'), ('س'), ('ح'), ('ژ'), ('ک'), ('چ'), ('ز'), ('ج')) v(c) "
                   "ORDER BY c COLLATE servertest.persian")
            << QStringList{"ج", "چ", "ح", "ز", "ژ", "س", "ک", "گ"};
        QTest::newRow("Persian order of names")
            << QByteArray("SELECT c FROM (VALUES ('تقی'), ('بهرام'), ('پروین'), ('چنگیز'), ('جواد')) v(c) "
                          "ORDER BY c COLLATE servertest.persian")
            << QStringList{"بهرام", "پروین", "تقی", "جواد", "چنگیز"};
        // Arabic yeh and kaf (ي U+064A, ك U+0643) are not Persian yeh and keheh (ی U+06CC, ک U+06A9).
        QTest::newRow("Arabic and Persian yeh and kaf differ under the Persian collation")
            << QByteArray("SELECT ('\u0639\u0644\u064A \u0643' COLLATE servertest.persian) = "
                          "'\u0639\u0644\u06CC \u06A9'")
            << QStringList{"f"};
    }

    void serverAnswers()
    {
        QFETCH(QByteArray, query);
        QFETCH(QStringList, expected);
        PgConnection connection = openConnection();
        QCOMPARE(PQstatus(connection.get()), CONNECTION_OK);
        const Answer answer = execute(connection.get(), query);
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(texts(answer.values), expected);
    }

    void persianTextRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("Persian yeh and keheh")
            << QByteArray("\u0639\u0644\u06CC \u06A9\u0631\u06CC\u0645\u06CC");
        QTest::newRow("Arabic yeh and kaf")
            << QByteArray("\u0639\u0644\u064A \u0643\u0631\u064A\u0645\u064A");
        QTest::newRow("zero-width non-joiner") << QByteArray("مریم نیک\u200Cنام");
        QTest::newRow("Persian and Latin digits") << QByteArray("تلفن: ۰۲۱-۸۸۷۷۶۶۵۵ داخلی 12");
        QTest::newRow("direction marks") << QByteArray("\u200Fشرکت\u200E ABC\u200F");
        QTest::newRow("heh with yeh above and hamza") << QByteArray("خانه\u0654 \u06C0 \u0626");
    }

    // Each text is written and read back as parameters and values, and must
    // come back byte for byte, one character per code point; the Arabic and
    // Persian forms of a name must stay two names.
    void persianTextRoundTrips()
    {
        QFETCH(QByteArray, text);
        PgConnection connection = openConnection();
        QCOMPARE(PQstatus(connection.get()), CONNECTION_OK);
        for (const char* sql : {"CREATE TABLE IF NOT EXISTS servertest.names (name text COLLATE "
                                "servertest.persian PRIMARY KEY)",
                                "TRUNCATE servertest.names"}) {
            const Answer answer = execute(connection.get(), sql);
            QVERIFY2(answer.ok, qPrintable(answer.error));
        }
        Answer answer = execute(connection.get(), "INSERT INTO servertest.names VALUES ($1)", {text});
        QVERIFY2(answer.ok, qPrintable(answer.error));
        answer = execute(connection.get(), "SELECT name FROM servertest.names");
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.values, QByteArrayList{text});
        answer = execute(connection.get(), "SELECT length(name) FROM servertest.names");
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.values, QByteArrayList{QByteArray::number(QString::fromUtf8(text).toUcs4().size())});

        // The same text with every Arabic yeh and kaf made Persian, and the
        // other way round: a different key, never a duplicate of this one.
        QByteArray other = QString::fromUtf8(text)
                               .replace(QChar(0x064A), QChar(0x0001))
                               .replace(QChar(0x0643), QChar(0x0002))
                               .replace(QChar(0x06CC), QChar(0x064A))
                               .replace(QChar(0x06A9), QChar(0x0643))
                               .replace(QChar(0x0001), QChar(0x06CC))
                               .replace(QChar(0x0002), QChar(0x06A9))
                               .toUtf8();
        if (other == text)
            return;
        answer = execute(connection.get(), "INSERT INTO servertest.names VALUES ($1)", {other});
        QVERIFY2(answer.ok, qPrintable(answer.error));
        answer = execute(connection.get(), "SELECT name FROM servertest.names WHERE name = $1", {text});
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.values, QByteArrayList{text});
        answer = execute(connection.get(), "SELECT name FROM servertest.names WHERE name = $1", {other});
        QVERIFY2(answer.ok, qPrintable(answer.error));
        QCOMPARE(answer.values, QByteArrayList{other});
    }

    // A row one connection commits is seen by the other, and not before.
    void connectionsShareCommittedRows()
    {
        PgConnection first = openConnection();
        PgConnection second = openConnection();
        QCOMPARE(PQstatus(first.get()), CONNECTION_OK);
        QCOMPARE(PQstatus(second.get()), CONNECTION_OK);
        const auto run = [](PGconn* connection, const QByteArray& sql,
                            const QByteArrayList& parameters = {}) {
            const Answer answer = execute(connection, sql, parameters);
            if (!answer.ok)
                qWarning("%s", qPrintable(answer.error));
            return answer;
        };
        const QByteArray count = "SELECT count(*) FROM servertest.desks";
        QVERIFY(run(first.get(), "CREATE TABLE servertest.desks (name text)").ok);

        QVERIFY(run(first.get(), "BEGIN").ok);
        QVERIFY(run(first.get(), "INSERT INTO servertest.desks VALUES ($1)", {"میز یک"}).ok);
        QCOMPARE(run(second.get(), count).values, QByteArrayList{"0"});
        QVERIFY(run(first.get(), "COMMIT").ok);
        QCOMPARE(run(second.get(), count).values, QByteArrayList{"1"});

        QVERIFY(run(second.get(), "INSERT INTO servertest.desks VALUES ($1)", {"میز دو"}).ok);
        QCOMPARE(
            run(first.get(), "SELECT name FROM servertest.desks ORDER BY name COLLATE servertest.persian")
                .values,
            (QByteArrayList{"میز دو", "میز یک"}));
    }
};

QTEST_APPLESS_MAIN(PostgresServerTest)
#include "tst_postgresserver.moc"
