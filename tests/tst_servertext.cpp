/*
 * Checks that a PostgreSQL server, once ServerText's statements have run in a fresh schema,
 * answers LIKE, NOT LIKE, digits() and COLLATE NOCASE the way PersianText does in the program's
 * SQLite database. Each test builds SQL text, sends it over one libpq connection, and turns the
 * result into strings of columns joined by '|', with "NULL" for nulls. It then compares those
 * strings with what PersianText computes directly, or with the rows that an in-memory SQLite store
 * with PersianText installed returns for the same statement. initTestCase has to run first: it
 * connects, creates the schema, runs ServerText's statements and sets the search path, and every
 * later test depends on that connection and that path. cleanupTestCase drops the schema and closes
 * the connection.
 */
#include "store/PersianText.h"
#include "store/ServerText.h"

#include <QRandomGenerator>
#include <QtTest>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

namespace {

// Lets Result call PQclear when it goes out of scope, so each early return in execute and rows
// still frees the server's result.
struct ResultDeleter
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// PersianText's functions take std::string; QString::toStdString encodes as UTF-8, so the bytes
// match what the server receives for the same text.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Takes the first code point from UCS-4, so an escape outside the Basic Multilingual Plane is one
// char32_t and not half of a surrogate pair; an empty escape gives 0, which is what the tests pass
// when no ESCAPE clause is written.
char32_t escapeCharacter(const QString& escape)
{
    return escape.isEmpty() ? 0 : escape.toUcs4().value(0);
}

// The program's statements run against a SQLite database in memory with the
// program's text rules, for comparing the rows the server gives.
class SqliteStore
{
public:
    // Each store has its own empty database with PersianText's rules installed, and the database
    // is gone when the store is destroyed.
    SqliteStore()
    {
        sqlite3_open(":memory:", &m_db);
        PersianText::install(m_db);
    }
    ~SqliteStore() { sqlite3_close(m_db); }
    // Two copies would close the same handle twice, so copying is not allowed.
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Returns rows in the same shape as ServerTextTest::rows, so the two lists can be compared
    // directly. Only the first statement in sql is prepared. A statement such as CREATE or INSERT
    // yields no rows and so returns an empty list, and programStatementsGiveTheSameRows depends on
    // that.
    QStringList rows(const QString& sql)
    {
        QStringList result;
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &statement, &tail) != SQLITE_OK)
            return {QString("error: ") + sqlite3_errmsg(m_db)};
        // Stops at the first step that does not return a row, whether that is SQLITE_DONE or an
        // error.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                // sqlite3_column_text gives a null pointer for SQL NULL, which becomes the string
                // "NULL", as it does on the server side.
                const auto value = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                columns << (value ? QString::fromUtf8(value) : QString("NULL"));
            }
            result << columns.join('|');
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace

// The server's LIKE, NOT LIKE, digits() and "collate nocase", made by the
// statements of ServerText in a fresh schema, against PersianText. Needs a
// PostgreSQL server named by PHONEBOOK_TEST_POSTGRES (a libpq connection URI).
class ServerTextTest : public QObject
{
    Q_OBJECT

private:
    // Null until initTestCase connects; cleanupTestCase checks for null so that a skipped run does
    // not touch it.
    PGconn* m_server = nullptr;
    // Set in initTestCase and used again by cleanupTestCase to drop the same schema.
    QString m_schema;

    // Quotes text as an SQL string literal for this connection's encoding, so Persian letters,
    // quotes and backslashes reach the server exactly as written. The buffer libpq allocates is
    // released with PQfreemem.
    QString literal(const QString& text) const
    {
        const QByteArray bytes = text.toUtf8();
        char* quoted = PQescapeLiteral(m_server, bytes.constData(), size_t(bytes.size()));
        const QString result = QString::fromUtf8(quoted);
        PQfreemem(quoted);
        return result;
    }

    // Quotes a name as an identifier; for example, like cases becomes "like cases" and the
    // schema's embedded double quotes are doubled.
    QString identifier(const QString& name) const
    {
        const QByteArray bytes = name.toUtf8();
        char* quoted = PQescapeIdentifier(m_server, bytes.constData(), size_t(bytes.size()));
        const QString result = QString::fromUtf8(quoted);
        PQfreemem(quoted);
        return result;
    }

    // The Result owns the PGresult, and PQclear runs when the caller's Result goes away.
    Result run(const QString& sql) const { return Result(PQexec(m_server, sql.toUtf8().constData())); }

    // Runs a statement that must succeed; the failure names the server's error.
    bool execute(const QString& sql) const
    {
        // PGRES_TUPLES_OK is also accepted, so execute can run a query as well as a command. The
        // logged statement is cut to 300 characters because the INSERT of generated cases is very
        // long.
        const Result result = run(sql);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return true;
        qWarning("%s\nin: %s", PQresultErrorMessage(result.get()), qPrintable(sql.left(300)));
        return false;
    }

    // Every row of a query, columns joined with '|', NULL as "NULL"; or the error.
    QStringList rows(const QString& sql) const
    {
        // An error comes back as a one-element list that starts with "error: ". A QCOMPARE against
        // the expected rows then prints the server's message instead of an empty list. Booleans
        // arrive in PostgreSQL's text form, "t" or "f".
        const Result result = run(sql);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            return {QString("error: ") + PQresultErrorMessage(result.get())};
        QStringList list;
        for (int row = 0; row < PQntuples(result.get()); ++row) {
            QStringList columns;
            for (int column = 0; column < PQnfields(result.get()); ++column)
                columns << (PQgetisnull(result.get(), row, column)
                                ? QString("NULL")
                                : QString::fromUtf8(PQgetvalue(result.get(), row, column)));
            list << columns.join('|');
        }
        return list;
    }

    // LIKE as a statement writes it, with the pattern a constant.
    QString likeExpression(const QString& text, const QString& pattern, const QString& escape,
                           bool negated) const
    {
        // The ::text cast gives the left operand the type text rather than unknown. For example,
        // text علی, pattern %ع%, no escape and negated false give 'علی'::text LIKE '%ع%'. With
        // escape ! and negated true, the result ends in NOT LIKE '%ع%' ESCAPE '!'.
        return literal(text) + "::text" + (negated ? " NOT LIKE " : " LIKE ") + literal(pattern) +
               (escape.isEmpty() ? QString() : " ESCAPE " + literal(escape));
    }

    // Rows of (id, text, pattern, expected) to a table, then the ids whose
    // LIKE, with the pattern read from the row, disagrees with PersianText.
    QStringList disagreements(const QList<std::pair<QString, QString>>& cases, const QString& escape)
    {
        // The table is dropped and created again on each call, because the second data row of
        // generatedCasesMatchAsPersianText would otherwise find the first row's table still there.
        // The name contains a blank, so it only works if it is quoted.
        const QString table = identifier("like cases");
        if (!execute("DROP TABLE IF EXISTS " + table) ||
            !execute("CREATE TABLE " + table + " (id integer, string text, pattern text, expected boolean)"))
            return {"cannot create the table of cases"};
        QStringList values;
        for (int i = 0; i < cases.size(); ++i) {
            const auto& [text, pattern] = cases[i];
            // The expected answer is computed locally by PersianText and stored beside each case.
            // The server can then compare all cases in a single query instead of one round trip
            // per case.
            const bool expected = PersianText::like(utf8(pattern), utf8(text), escapeCharacter(escape));
            // The id is the index into cases, so a reported id points straight back to the
            // generated pair.
            values << QString("(%1, %2, %3, %4)")
                          .arg(i)
                          .arg(literal(text), literal(pattern), expected ? "true" : "false");
        }
        // All cases go in one multi-row INSERT; execute truncates the statement in its warning if
        // this fails.
        if (!execute("INSERT INTO " + table + " VALUES " + values.join(',')))
            return {"cannot insert the cases"};
        const QString escapeClause = escape.isEmpty() ? QString() : " ESCAPE " + literal(escape);
        // A row is reported when LIKE differs from expected, where IS DISTINCT FROM also catches a
        // NULL result, or when NOT LIKE equals expected and so is not LIKE's opposite. For
        // example, with expected true, a server LIKE of false matches the first test and a NOT
        // LIKE of true matches the second. If the query itself fails, the single "error:" string
        // makes the list non-empty, so the test fails.
        QStringList wrong =
            rows("SELECT id, string, pattern, expected FROM " + table + " WHERE (string LIKE pattern" +
                 escapeClause + ") IS DISTINCT FROM expected" + " OR (string NOT LIKE pattern" +
                 escapeClause + ") = expected ORDER BY id");
        return wrong;
    }

    // The one value a query gives, or what it gave instead.
    QString value(const QString& sql) const
    {
        // For example, a count query returning 3 gives "3". No rows give "rows: ", and two rows a
        // and b give "rows: a;b", so a failed comparison shows what actually came back.
        const QStringList list = rows(sql);
        return list.size() == 1 ? list.first() : "rows: " + list.join(';');
    }

private slots:
    // A QSKIP here skips every test in the class, not only this one.
    void initTestCase()
    {
        const QByteArray uri = qgetenv("PHONEBOOK_TEST_POSTGRES");
        if (uri.isEmpty())
            QSKIP(
                "PHONEBOOK_TEST_POSTGRES is not set: no PostgreSQL server to run the server's text rules on "
                "(set it to a libpq URI such as postgresql://user@/postgres?host=/socket/folder&port=5432)");
        m_server = PQconnectdb(uri.constData());
        QVERIFY2(PQstatus(m_server) == CONNECTION_OK, PQerrorMessage(m_server));
        // Hides the NOTICE messages PostgreSQL raises, such as the one from DROP ... IF EXISTS on
        // an object that does not exist, which libpq would otherwise print.
        QVERIFY(execute("SET client_min_messages = warning"));
        // A name that must be quoted, so that every statement quotes it.
        m_schema = QString("Phonebook \"text\" %1").arg(QCoreApplication::applicationPid());
        // Clears any schema left behind by an earlier run that had the same process id.
        QVERIFY(execute("DROP SCHEMA IF EXISTS " + identifier(m_schema) + " CASCADE"));
        QVERIFY(execute("CREATE SCHEMA " + identifier(m_schema)));
        // ServerText's statements run in the order given, and each one has to succeed.
        for (const QString& statement : ServerText::statements(m_schema))
            QVERIFY(execute(statement));
        // Runs only after the schema's objects exist; later tests write digits(), nocase and their
        // tables without naming a schema.
        QVERIFY(execute(ServerText::searchPathStatement(m_schema)));
    }

    void cleanupTestCase()
    {
        if (!m_server)
            return;
        // CASCADE also removes the tables and functions inside the schema. The result is not
        // checked, because the connection is closed either way.
        execute("DROP SCHEMA IF EXISTS " + identifier(m_schema) + " CASCADE");
        PQfinish(m_server);
    }

    // Each row gives a pattern, a text, an escape that is empty when there is no ESCAPE clause,
    // and the expected answer. likeMatchesAsPersianText checks that answer against PersianText and
    // against the server.
    void likeMatchesAsPersianText_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("matches");
        const QString zwnj = QString(QChar(0x200C));
        const QString zwj = QString(QChar(0x200D));
        // Letters that a Persian reader does not tell apart.
        QTest::newRow("persian yeh finds arabic yeh") << "%علی%"
                                                      << "علي رضايي"
                                                      << "" << true;
        QTest::newRow("arabic yeh finds persian yeh") << "%علي%"
                                                      << "علی"
                                                      << "" << true;
        QTest::newRow("alef maksura and yeh with hamza are yeh") << "%موسی پاییز%"
                                                                 << "موسى پائیز"
                                                                 << "" << true;
        QTest::newRow("arabic kaf is persian kaf") << "%کاوه%"
                                                   << "كاوه"
                                                   << "" << true;
        QTest::newRow("persian kaf finds arabic kaf") << "%ك%"
                                                      << "کریم"
                                                      << "" << true;
        QTest::newRow("alef forms are alef") << "%اااا%"
                                             << "آأإٱ"
                                             << "" << true;
        // There is no %, so the whole text has to match; this row tests folding alone, not
        // substring search.
        QTest::newRow("typed madda finds plain alef") << "آرش"
                                                      << "ارش"
                                                      << "" << true;
        QTest::newRow("teh marbuta, heh with yeh, waw with hamza") << "فاطمه خانه موسسه"
                                                                   << "فاطمة خانۀ مؤسسه"
                                                                   << "" << true;
        QTest::newRow("other letters differ") << "%ب%"
                                              << "پری"
                                              << "" << false;
        // Letters a reader tells apart stay apart under every rule above.
        QTest::newRow("jeem is no cheh") << "%جنگ%"
                                         << "چنگیز"
                                         << "" << false;
        QTest::newRow("zeh is no jeh") << "%زاله%"
                                       << "ژاله"
                                       << "" << false;
        QTest::newRow("kaf is no gaf") << "%کل%"
                                       << "گلناز"
                                       << "" << false;
        QTest::newRow("presentation form of beh is no peh") << "%پری%"
                                                            << "\uFE91\uFEAE\uFBFF"
                                                            << "" << false;
        QTest::newRow("distinct names joined by a blank") << "%علی رضا%"
                                                          << "علی رضوی"
                                                          << "" << false;
        QTest::newRow("heh is not teh") << "%ت%"
                                        << "فاطمة"
                                        << "" << false;
        // Digits of the three sets.
        QTest::newRow("latin digits find persian ones") << "%0912%"
                                                        << "۰۹۱۲۳۴۵"
                                                        << "" << true;
        QTest::newRow("persian digits find arabic-indic ones") << "%۰۹۱۲%"
                                                               << "٠٩١٢"
                                                               << "" << true;
        QTest::newRow("arabic-indic digits find latin ones") << "%١٢٣%"
                                                             << "tel 123"
                                                             << "" << true;
        // Only Latin, Persian and Arabic-Indic digits are folded together; digits from other
        // scripts keep their own identity.
        QTest::newRow("other digits stay apart") << "%12%"
                                                 << "１２"
                                                 << "" << false;
        // Letter case, by the simple case folding PersianText uses.
        QTest::newRow("latin case ignored") << "%sara%"
                                            << "SARA Ahmadi"
                                            << "" << true;
        QTest::newRow("non-ascii case ignored") << "%émile%"
                                                << "ÉMILE"
                                                << "" << true;
        // Simple case folding maps both capital Σ and final ς to σ, so the pattern's final sigma
        // finds the capital one.
        QTest::newRow("greek final sigma") << "%σοφιας%"
                                           << "ΣΟΦΙΑΣ"
                                           << "" << true;
        QTest::newRow("kelvin sign is k") << "%k%"
                                          << "\u212A"
                                          << "" << true;
        // Simple case folding maps ß to itself and not to ss, so STRAßE folds to straße, which
        // does not contain strasse.
        QTest::newRow("sharp s is not ss") << "%strasse%"
                                           << "STRAßE"
                                           << "" << false;
        // Non-joiners, joiners, marks and kashida.
        QTest::newRow("typed blank takes a non-joiner") << "%نیک پور%"
                                                        << "نیک" + zwnj + "پور"
                                                        << "" << true;
        QTest::newRow("non-joiner counts for nothing") << "%نیکپور%"
                                                       << "نیک" + zwnj + "پور"
                                                       << "" << true;
        QTest::newRow("typed non-joiner counts for nothing") << "%نیک" + zwnj + "پور%"
                                                             << "نیکپور"
                                                             << "" << true;
        QTest::newRow("typed non-joiner finds a blank") << "%نیک" + zwnj + "پور%"
                                                        << "نیک پور"
                                                        << "" << true;
        QTest::newRow("non-joiner and blank are one blank") << "a b"
                                                            << "a" + zwnj + " b"
                                                            << "" << true;
        QTest::newRow("non-joiner and blank after a run") << "%علی رضا"
                                                          << "محمدعلی" + zwnj + " رضا"
                                                          << "" << true;
        QTest::newRow("typed blank, written together") << "%علی رضا%"
                                                       << "علیرضا"
                                                       << "" << true;
        QTest::newRow("written together, typed apart") << "%نیکپور%"
                                                       << "مریم نیک پور"
                                                       << "" << true;
        // The non-joiner counts for nothing, so there is no character left between a and b for _
        // to take.
        QTest::newRow("non-joiner is no underscore") << "a_b"
                                                     << "a" + zwnj + "b"
                                                     << "" << false;
        // With the non-joiner dropped, _ takes the x that remains between a and b.
        QTest::newRow("underscore after a non-joiner") << "a_b"
                                                       << "a" + zwnj + "xb"
                                                       << "" << true;
        // The non-joiners at both ends are dropped, so the whole-text pattern x matches without
        // any %.
        QTest::newRow("non-joiners at both ends") << "x" << zwnj + "x" + zwnj << "" << true;
        QTest::newRow("diacritics in the text") << "%محمد%"
                                                << "مُحَمَّد"
                                                << "" << true;
        QTest::newRow("diacritics typed") << "%مُحمد%"
                                          << "محمد"
                                          << "" << true;
        QTest::newRow("kashida") << "محمد"
                                 << "محـــمد"
                                 << "" << true;
        QTest::newRow("superscript alef is alef") << "%عبدالرحمان%"
                                                  << "عبدالرحمٰن"
                                                  << "" << true;
        QTest::newRow("alef typed as superscript alef") << "%رحمٰن%"
                                                        << "رحمان"
                                                        << "" << true;
        QTest::newRow("superscript alef is no nothing") << "%رحمن%"
                                                        << "رحمٰن"
                                                        << "" << false;
        QTest::newRow("waw with hamza before waw is yeh with hamza") << "%مسئول%"
                                                                     << "مسؤول"
                                                                     << "" << true;
        QTest::newRow("yeh with hamza before waw is waw with hamza") << "%مسؤول%"
                                                                     << "مسئول"
                                                                     << "" << true;
        QTest::newRow("waw with hamza before a run is waw") << "مسؤ%"
                                                            << "مسوول"
                                                            << "" << true;
        QTest::newRow("waw with hamza elsewhere is waw") << "%مومن%"
                                                         << "مؤمن"
                                                         << "" << true;
        QTest::newRow("waw with hamza is no yeh elsewhere") << "%میمن%"
                                                            << "مؤمن"
                                                            << "" << false;
        QTest::newRow("lone hamza counts for nothing") << "%علاالدین%"
                                                       << "علاءالدین"
                                                       << "" << true;
        QTest::newRow("typed lone hamza counts for nothing") << "%علاءالدین%"
                                                             << "علاالدین"
                                                             << "" << true;
        QTest::newRow("latin accents") << "%jose%"
                                       << "José Ruiz"
                                       << "" << true;
        QTest::newRow("typed accents, combining accent stored") << "%josé%"
                                                                << "Jose\u0301"
                                                                << "" << true;
        QTest::newRow("presentation forms are their letters")
            << "%محمد رضایی%"
            << "\uFEE3\uFEA4\uFEE4\uFEAA \uFEAD\uFEBF\uFE8E\uFBFE\uFBFD"
            << "" << true;
        QTest::newRow("joiner") << "ab"
                                << "a" + zwj + "b"
                                << "" << true;
        // The mark counts for nothing, so there is no character between ع and ی for _ to match.
        QTest::newRow("underscore takes no mark") << "ع_ی"
                                                  << "عَی"
                                                  << "" << false;
        // A mark trailing after the last letter does not stop the pattern from being anchored at
        // the end.
        QTest::newRow("text ending in a mark") << "%x"
                                               << "xَ"
                                               << "" << true;
        // Wildcards and anchoring.
        QTest::newRow("underscore is one character") << "ع_ی"
                                                     << "علی"
                                                     << "" << true;
        QTest::newRow("underscore needs a character") << "ع_ی"
                                                      << "عی"
                                                      << "" << false;
        QTest::newRow("anchored start") << "ع%"
                                        << "رعنا"
                                        << "" << false;
        QTest::newRow("anchored end") << "%ع"
                                      << "عرب"
                                      << "" << false;
        QTest::newRow("whole text") << "علی"
                                    << "علی رضا"
                                    << "" << false;
        QTest::newRow("percent alone on empty text") << "%"
                                                     << ""
                                                     << "" << true;
        QTest::newRow("empty pattern") << ""
                                       << "x"
                                       << "" << false;
        QTest::newRow("empty pattern, empty text") << ""
                                                   << ""
                                                   << "" << true;
        // The pattern needs ab, ab and then a final c, and the text repeats ab many times. A
        // matcher that kept only the first place each % could stop would fail to reach the c at
        // the end.
        QTest::newRow("backtracking") << "%ab%ab%c"
                                      << "abxabyabababc"
                                      << "" << true;
        QTest::newRow("trailing run") << "%ab%"
                                      << "xxa"
                                      << "" << false;
        // Both % and _ take a newline, unlike . in many regular expression engines.
        QTest::newRow("runs take new lines") << "a%b_c"
                                             << "a\nb\nc"
                                             << "" << true;
        QTest::newRow("emoji") << "%📞%"
                               << "تلفن 📞 همراه"
                               << "" << true;
        // What a regular expression would read as operators is text.
        QTest::newRow("dot star is text") << "%(.*)%"
                                          << "abc"
                                          << "" << false;
        QTest::newRow("dot star finds itself") << "%(.*)%"
                                               << "f(.*)"
                                               << "" << true;
        QTest::newRow("brackets and anchors") << "%[a]^$|+?{1}%"
                                              << "x[A]^$|+?{1}y"
                                              << "" << true;
        QTest::newRow("bracket is no class") << "%[ab]%"
                                             << "a"
                                             << "" << false;
        // ESCAPE.
        QTest::newRow("escaped percent") << "%!%%"
                                         << "100% x"
                                         << "!" << true;
        QTest::newRow("escaped percent needs one") << "%!%%"
                                                   << "100 x"
                                                   << "!" << false;
        QTest::newRow("escaped underscore") << "a!_c"
                                            << "abc"
                                            << "!" << false;
        QTest::newRow("escaped underscore finds itself") << "a!_c"
                                                         << "a_c"
                                                         << "!" << true;
        QTest::newRow("escaped escape") << "%!!%"
                                        << "a!b"
                                        << "!" << true;
        // Escaped letters are literal but still fold: !ي matches ی and !A matches a.
        QTest::newRow("escaped letter still folds") << "!ي!A"
                                                    << "یa"
                                                    << "!" << true;
        // With ! as the escape, a backslash is plain text. The server treats it differently when
        // there is no ESCAPE clause, as backslashWithoutEscapeClause shows.
        QTest::newRow("backslash under another escape") << "%\\%"
                                                        << "a\\b"
                                                        << "!" << true;
        QTest::newRow("backslash as the escape") << "%\\%%"
                                                 << "50%"
                                                 << "\\" << true;
        QTest::newRow("persian escape character") << "%؟%%"
                                                  << "5%"
                                                  << "؟" << true;
    }

    // Three checks are made with a constant pattern: PersianText alone, the server's LIKE, and the
    // server's NOT LIKE, which has to give the opposite boolean.
    void likeMatchesAsPersianText()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, matches);
        QCOMPARE(PersianText::like(utf8(pattern), utf8(text), escapeCharacter(escape)), matches);
        const QString expected = matches ? "t" : "f";
        QCOMPARE(rows("SELECT " + likeExpression(text, pattern, escape, false)), QStringList{expected});
        QCOMPARE(rows("SELECT " + likeExpression(text, pattern, escape, true)),
                 QStringList{matches ? "f" : "t"});
    }

    // Many generated texts and patterns over the characters that the rules
    // treat apart, with the pattern read from a column as well.
    void generatedCasesMatchAsPersianText_data()
    {
        // Generates the same case list twice, once without an escape and once with !, so the
        // escape tokens are tested too.
        QTest::addColumn<QString>("escape");
        QTest::newRow("no escape") << "";
        QTest::newRow("escape !") << "!";
    }

    void generatedCasesMatchAsPersianText()
    {
        QFETCH(QString, escape);
        // A set of characters that the data rows above show being folded together or ignored,
        // together with plain Latin letters and a blank; there are 29 entries, each a single
        // UTF-16 unit.
        const QStringList letters = {"a",      "A",      "b",      " ",      "ی", "ي",      "ئ", "ک",
                                     "ك",      "ا",      "آ",      "ه",      "ة", "۱",      "1", "\u200C",
                                     "\u200D", "\u0640", "\u064E", "و",      "ؤ", "\uFE86", "ء", "\u0670",
                                     "é",      "e",      "\u0301", "\uFEE3", "م"};
        QStringList patternTokens = letters;
        // % and _ are each added twice, so without an escape each is picked 2 times out of 33,
        // twice as often as any single letter.
        patternTokens << "%"
                      << "_"
                      << "%"
                      << "_";
        // Each escape token is two characters, and ! appears in no other token, so every ! in a
        // pattern is followed by the character it escapes.
        if (!escape.isEmpty())
            patternTokens << "!%"
                          << "!_"
                          << "!!"
                          << "!a";
        // A fixed seed makes each run generate the same 3000 cases, so a failure can be
        // reproduced.
        QRandomGenerator random(20240611);
        auto pick = [&random](const QStringList& from) { return from.at(int(random.bounded(from.size()))); };
        QList<std::pair<QString, QString>> cases;
        for (int i = 0; i < 3000; ++i) {
            QString pattern;
            // A pattern has between 0 and 6 tokens, so both the empty pattern and a pattern made
            // only of wildcards occur.
            const int patternLength = int(random.bounded(7));
            for (int j = 0; j < patternLength; ++j)
                pattern += pick(patternTokens);
            QString text;
            // Half of the texts are built from their own pattern, walking it one UTF-16 unit at a
            // time. An escape followed by a character copies that character, % becomes 0 to 2
            // random letters, _ becomes one letter, and anything else is copied. For example, with
            // escape !, pattern a_!% can give ab%. After each step there is a 1 in 4 chance of
            // adding a non-joiner, a mark or a blank, and a blank can break the match.
            if (random.bounded(2) == 0) {
                // A text written from the pattern, so that many cases match.
                for (int j = 0; j < pattern.size(); ++j) {
                    const QString c = pattern.mid(j, 1);
                    if (!escape.isEmpty() && c == escape && j + 1 < pattern.size())
                        text += pattern.mid(++j, 1);
                    else if (c == "%")
                        for (int k = int(random.bounded(3)); k > 0; --k)
                            text += pick(letters);
                    else if (c == "_")
                        text += pick(letters);
                    else
                        text += c;
                    if (random.bounded(4) == 0)
                        text += pick({"\u200C", "\u064E", " "});
                }
            } else {
                // The other half are random texts of 0 to 8 letters, and most of them do not match
                // their pattern.
                const int textLength = int(random.bounded(9));
                for (int j = 0; j < textLength; ++j)
                    text += pick(letters);
            }
            cases.append({text, pattern});
        }
        // Counts the cases PersianText calls a match. The bounds of 300 and 2700 out of 3000 make
        // sure that both matching and non-matching cases are compared in large numbers.
        int matching = 0;
        for (const auto& [text, pattern] : cases)
            matching += PersianText::like(utf8(pattern), utf8(text), escapeCharacter(escape));
        QVERIFY2(matching > 300 && matching < 2700, qPrintable(QString::number(matching)));
        // The failure message gives the number of disagreements and the first ten rows, each as
        // id|string|pattern|expected.
        const QStringList wrong = disagreements(cases, escape);
        QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + " disagree, among them:\n" +
                                             wrong.mid(0, 10).join('\n')));
    }

    void likeFollowsSqlRules()
    {
        // A TEMP table lasts only for this session, so it cannot clash with a table of the same
        // name in the schema.
        QVERIFY(execute("CREATE TEMP TABLE names (name text)"));
        QVERIFY(execute("INSERT INTO names VALUES ('علي'), ('100% x'), ('100 x'), (NULL)"));
        // Only علي contains علی once its yeh is folded. The NOT LIKE count is 2 because the NULL
        // row gives NULL for NOT LIKE as well, so that row is counted by neither query.
        QCOMPARE(value("SELECT count(*) FROM names WHERE name LIKE '%علی%'"), QString("1"));
        QCOMPARE(value("SELECT count(*) FROM names WHERE name LIKE '%'"), QString("3")); // NULL never matches
        QCOMPARE(value("SELECT count(*) FROM names WHERE name NOT LIKE '%علی%'"), QString("2"));
        // With ! as the escape, only '100% x' has a literal %. Negating the expression counts the
        // other two non-null rows, and the NULL row is still left out.
        QCOMPARE(value("SELECT count(*) FROM names WHERE name LIKE '%!%%' ESCAPE '!'"), QString("1"));
        QCOMPARE(value("SELECT count(*) FROM names WHERE NOT (name LIKE '%!%%' ESCAPE '!')"), QString("2"));
        // Any NULL operand makes LIKE and NOT LIKE NULL, and rows shows that as the string "NULL".
        QCOMPARE(value("SELECT 'a' LIKE NULL::text"), QString("NULL"));
        QCOMPARE(value("SELECT 'a' NOT LIKE NULL::text"), QString("NULL"));
        QCOMPARE(value("SELECT NULL::text NOT LIKE 'a'"), QString("NULL"));
        // An escape of more than one character is an error, as it is in SQLite.
        QVERIFY(
            rows("SELECT count(*) FROM names WHERE name LIKE '%' ESCAPE 'ab'").first().startsWith("error: "));
        // Dropped explicitly so that a later test in this session could create a table named names
        // again.
        QVERIFY(execute("DROP TABLE names"));
    }

    // Without an ESCAPE clause the server still reads a backslash as escaping
    // the next character; SQLite takes it as text.
    void backslashWithoutEscapeClause()
    {
        // In C++ this is the SQL E'a\\%', which the server reads as the pattern a\%. The backslash
        // escapes %, so 'a%' matches and 'ab' does not.
        QCOMPARE(value("SELECT 'a%' LIKE E'a\\\\%'"), QString("t"));
        QCOMPARE(value("SELECT 'ab' LIKE E'a\\\\%'"), QString("f"));
        QCOMPARE(value("SELECT E'a\\\\' LIKE E'a\\\\'"), QString("t")); // a lone one at the end is itself
        // PersianText with no escape reads a, backslash and % as the pattern, and a% does not
        // contain the backslash.
        QVERIFY(!PersianText::like("a\\%", "a%"));
    }

    void digitsAsPersianText_data()
    {
        // The expected result for each row is whatever PersianText::digitsOf returns, so a row
        // only has to supply its input.
        QTest::addColumn<QString>("number");
        QTest::newRow("persian digits and separators") << "۰۹۱۲-۳۴۵ ۶۷۸۹";
        QTest::newRow("arabic-indic digits") << "٠٢١ (٨٨٨٨)";
        QTest::newRow("latin digits") << "+98 (21) 8888-1234";
        QTest::newRow("all three sets") << "۰9١";
        QTest::newRow("only 0 to 9 count") << "１２ १२ x";
        QTest::newRow("no digits") << "بدون شماره";
        QTest::newRow("empty") << "";
        QTest::newRow("country code with plus") << "+98 912 333 4455";
        QTest::newRow("country code with 00") << "0098 912 333 4455";
        QTest::newRow("country code in Persian digits") << "+۹۸ ۹۱۲ ۳۳۳ ۴۴۵۵";
        QTest::newRow("plus after a bracket") << "(+98) 21 8888";
        QTest::newRow("98 without plus is a number") << "98 912 333";
        QTest::newRow("country code alone") << "+98";
        QTest::newRow("another country") << "+44 20 7946 0000";
    }

    // The value is checked once as an untyped literal argument and once as a text column from
    // VALUES, so both ways of calling digits() have to agree with PersianText.
    void digitsAsPersianText()
    {
        QFETCH(QString, number);
        const QString expected = QString::fromStdString(PersianText::digitsOf(utf8(number)));
        QCOMPARE(value("SELECT digits(" + literal(number) + ")"), expected);
        QCOMPARE(value("SELECT digits(n) FROM (VALUES (" + literal(number) + "::text)) v(n)"), expected);
    }

    // A NULL argument has to give a NULL result, which rows reports as the string "NULL".
    void digitsOfNullIsNull() { QCOMPARE(value("SELECT digits(NULL)"), QString("NULL")); }

    void collateNocaseIsPersianOrder()
    {
        // The names follow the Persian alphabet, so پ comes after ب, چ after ج, ژ after ز and گ
        // after ک. They are sent in shuffled order so that the server's order cannot simply repeat
        // the order of insertion.
        const QStringList persianOrder = {"آرش",  "بهرام", "پریسا", "جواد",  "چنگیز",
                                          "زهرا", "ژاله",  "کاوه",  "گلناز", "یاسمن"};
        const QStringList shuffled = {"گلناز", "ژاله", "چنگیز", "پریسا", "کاوه",
                                      "زهرا",  "جواد", "بهرام", "آرش",   "یاسمن"};
        QStringList values;
        for (const QString& name : shuffled)
            values << "(" + literal(name) + ")";
        const QString names = "(VALUES " + values.join(',') + ") v(name)";
        // Numbers are compared by value across digit sets: ٢ is 2, then 9, then ۱۰ is 10, then
        // 100.
        QCOMPARE(rows("SELECT name FROM " + names + " ORDER BY name COLLATE nocase"), persianOrder);

        // Numbers inside names by their value, in each digit set.
        QCOMPARE(rows("SELECT name FROM (VALUES ('دفتر ۱۰'), ('دفتر 9'), ('دفتر ٢'), ('دفتر 100')) v(name) "
                      "ORDER BY name COLLATE nocase"),
                 QStringList({"دفتر ٢", "دفتر 9", "دفتر ۱۰", "دفتر 100"}));

        // Names that the alphabet alone does not tell apart come in the
        // program's order too.
        const QStringList tricky = {
            "علی",     "علي",    "على",    "عَلی", "Ali", "ali", "ALI", "كاوه", "کاوه",    "نیک‌پور",
            "نیک پور", "نیکپور", "۱۲",     "12",  "١٢",  "",    "a b", "ab",   "دفتر 10", "دفتر ۲",
            "دفتر ١٠", "دفتر 2", "دفتر ۱۰"};
        // The expected order for the tricky names comes from SQLite with PersianText, not from a
        // hand-written list. The same quoted literals are inserted on both sides.
        SqliteStore sqlite;
        sqlite.rows("CREATE TABLE v (name TEXT)");
        QStringList trickyValues;
        for (const QString& name : tricky) {
            trickyValues << "(" + literal(name) + ")";
            sqlite.rows("INSERT INTO v VALUES (" + literal(name) + ")");
        }
        const QStringList expected = sqlite.rows("SELECT name FROM v ORDER BY name COLLATE nocase");
        // Confirms that SQLite returned every name, and not a single "error:" string or fewer
        // rows, before that list is used as the expected result.
        QCOMPARE(expected.size(), tricky.size());
        QCOMPARE(rows("SELECT name FROM (VALUES " + trickyValues.join(',') +
                      ") v(name) ORDER BY name COLLATE nocase"),
                 expected);
    }

    // The program's own search statements, unchanged, give the same rows in
    // the same order on the server as on a SQLite file.
    void programStatementsGiveTheSameRows()
    {
        // The tables are declared as the program's SQLite file declares them, with COLLATE NOCASE
        // on the text columns. Unquoted names fold to lower case in PostgreSQL, so phone and Phone
        // refer to the same table there.
        const QStringList tables = {
            "CREATE TABLE Phone (Code INTEGER, Name TEXT COLLATE NOCASE, Home TEXT COLLATE NOCASE, "
            "Mobil TEXT COLLATE NOCASE)",
            "CREATE TABLE Grp (Code INTEGER, Name TEXT COLLATE NOCASE)"};
        const QStringList rowsToAdd = {
            "INSERT INTO Grp VALUES (1, 'دوستان'), (2, 'همکاران'), (3, 'دوستان قديمي')",
            "INSERT INTO Phone VALUES (1, 'علي رضايي', '021-8888 1234', '۰۹۱۲ ۳۴۵ ۶۷۸۹'), "
            "(1, 'گلناز', NULL, '0935-111-2222'), (2, 'بهرام علیزاده', '٠٢١٤٤', NULL), "
            "(2, 'پریسا', '(021) 2222', '09121112233'), (3, 'کاوه', NULL, NULL), (3, 'عليرضا', '', '')"};
        SqliteStore sqlite;
        // Removes tables left behind by an interrupted run, so that CREATE TABLE succeeds.
        QVERIFY(execute("DROP TABLE IF EXISTS Phone, Grp"));
        for (const QString& statement : tables + rowsToAdd) {
            // Each statement has to succeed on the server and return no rows in SQLite; an SQLite
            // error would come back as a one-element "error:" list and fail the comparison.
            QVERIFY(execute(statement));
            QCOMPARE(sqlite.rows(statement), QStringList());
        }
        // These are the program's statements, sent unchanged. The first matches three names, علي
        // رضايي, بهرام علیزاده and عليرضا, but only if yeh is folded. The last has no COLLATE
        // clause, so it depends on the column's declared collation.
        const QStringList statements = {
            "select * from phone where (name like '%علی%')\norder by name collate nocase",
            "select * from phone where (name like '%0912%')\nor digits(home) like '%0912%' or digits(mobil) "
            "like '%0912%'\norder by name collate nocase",
            "select * from phone where (name like '%۰۲۱%')\nor digits(home) like '%021%' or digits(mobil) "
            "like '%021%'\norder by name collate nocase",
            "SELECT Phone.Code, Grp.Name, Phone.Name, Home, Mobil\nFROM Grp INNER JOIN Phone ON Grp.Code = "
            "Phone.Code\nwhere (grp.name like '%دوست%')\norder by phone.name collate nocase",
            "select * from phone \norder by name collate nocase",
            "select name from phone order by name"};
        for (const QString& statement : statements) {
            const QStringList expected = sqlite.rows(statement);
            // Each statement has to return rows in SQLite, so a statement that finds nothing on
            // either side cannot pass without testing anything.
            QVERIFY2(!expected.isEmpty(), qPrintable(statement));
            QCOMPARE(rows(statement), expected);
        }
        // The tables live in the schema, so they are dropped here; a later run's DROP ... IF
        // EXISTS does not have to clear them.
        QVERIFY(execute("DROP TABLE Phone, Grp"));
    }
};

// Creates the application and runs the private slots, with initTestCase first and cleanupTestCase
// last. The moc file included below is required because ServerTextTest declares Q_OBJECT inside
// this .cpp file.
QTEST_MAIN(ServerTextTest)
#include "tst_servertext.moc"
