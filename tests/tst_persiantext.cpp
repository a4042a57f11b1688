/*
 * Tests PersianText directly and through a Connection opened on a TestDatabase file. like and
 * digitsOf are called on UTF-8 byte views of test strings. Statements prepared on that connection
 * check LIKE and ORDER BY Name on the stored Phone rows. The last check reads the same file
 * through the store's own connection.
 */
#include "store/Connection.h"
#include "store/PersianText.h"
#include "tests/support/TestDatabase.h"

// Persian text in the store: LIKE finds a name typed with either keyboard,
// and NOCASE columns sort in Persian alphabetical order.
class PersianTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a LIKE pattern, a text and whether the pattern must match it.
    void likeMatchesFoldedText_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("persian yeh finds arabic yeh") << "%علی%"
                                                      << "علي رضايي" << true;
        QTest::newRow("arabic yeh finds persian yeh") << "%علي%"
                                                      << "علی" << true;
        QTest::newRow("alef maksura is yeh") << "%موسی%"
                                             << "موسى" << true;
        QTest::newRow("arabic kaf is persian kaf") << "%کاوه%"
                                                   << "كاوه" << true;
        QTest::newRow("persian kaf finds arabic kaf") << "%ك%"
                                                      << "کریم" << true;
        QTest::newRow("latin case ignored") << "%sara%"
                                            << "SARA Ahmadi" << true;
        QTest::newRow("non-ascii case ignored") << "%émile%"
                                                << "ÉMILE" << true;
        QTest::newRow("other letters differ") << "%ب%"
                                              << "پری" << false;
        QTest::newRow("underscore is one character") << "ع_ی"
                                                     << "علی" << true;
        QTest::newRow("underscore needs a character") << "ع_ی"
                                                      << "عی" << false;
        QTest::newRow("anchored start") << "ع%"
                                        << "رعنا" << false;
        // A lone % matches even the empty text.
        QTest::newRow("percent alone") << "%"
                                       << "" << true;
        // An empty pattern matches only an empty text, so "x" fails.
        QTest::newRow("empty pattern") << ""
                                       << "x" << false;
        // The first "ab" runs must be given up and retried before the final "c" can match.
        QTest::newRow("backtracking") << "%ab%ab%c"
                                      << "abxabyabababc" << true;
        // The text ends in an unfinished "a", which must not count as a match.
        QTest::newRow("trailing run") << "%ab%"
                                      << "xxa" << false;
        // The emoji is a four-byte UTF-8 character and must be matched as a whole.
        QTest::newRow("emoji") << "%📞%"
                               << "تلفن 📞 همراه" << true;
    }

    void likeMatchesFoldedText()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        // The byte arrays keep the UTF-8 alive while like reads the pointer and size pairs,
        // pattern first.
        const QByteArray p = pattern.toUtf8();
        const QByteArray t = text.toUtf8();
        QCOMPARE(PersianText::like({p.constData(), size_t(p.size())}, {t.constData(), size_t(t.size())}),
                 matches);
    }

    // Each row gives a number as written and the digits it must reduce to.
    void digitsOfANumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("digits");
        QTest::newRow("separators left out, three digit sets") << "(۰۲۱) 88-١٢"
                                                               << "0218812";
        QTest::newRow("+98 is the trunk 0") << "+98 912 333 4455"
                                            << "09123334455";
        QTest::newRow("0098 is the trunk 0") << "0098-912-333-4455"
                                             << "09123334455";
        QTest::newRow("+98 in Persian digits") << "+۹۸ ۹۱۲"
                                               << "0912";
        QTest::newRow("98 without a plus stays") << "98 912"
                                                 << "98912";
        // A plus after the first digit is only a separator, so "0 +98 1" gives "0981" with no
        // trunk 0.
        QTest::newRow("a plus after the first digit") << "0 +98 1"
                                                      << "0981";
        // With no digits after it, "+98" stays "98".
        QTest::newRow("country code alone") << "+98"
                                            << "98";
        // Any other country code just loses its plus.
        QTest::newRow("another country") << "+44 20"
                                         << "4420";
    }

    void digitsOfANumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, digits);
        const QByteArray n = number.toUtf8();
        QCOMPARE(QString::fromStdString(PersianText::digitsOf({n.constData(), size_t(n.size())})), digits);
    }

    void likeInStatementsFollowsSqlRules()
    {
        TestDatabase store;
        Connection connection;
        connection.open(store.path());
        // Four rows: علي with Arabic yeh, "100% x", "100 x" and one NULL name.
        store.addContact(1, QStringLiteral("علي"));
        store.addContact(1, QStringLiteral("100% x"));
        store.addContact(1, QStringLiteral("100 x"));
        store.exec(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (1, NULL)"));
        // Prepares and steps the statement on the Connection's handle. It returns -1 if either
        // step fails, so an error is told apart from a count.
        auto count = [&](const QString& where) {
            sqlite3_stmt* statement = nullptr;
            const QByteArray sql = ("SELECT count(*) FROM Phone WHERE " + where).toUtf8();
            if (sqlite3_prepare_v2(connection.handle(), sql.constData(), -1, &statement, nullptr) !=
                SQLITE_OK)
                return -1;
            const int n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
            sqlite3_finalize(statement);
            return n;
        };
        // The Persian yeh in the pattern finds the stored Arabic yeh.
        QCOMPARE(count(QStringLiteral("name like '%علی%'")), 1);
        QCOMPARE(count(QStringLiteral("name like '%'")), 3); // NULL never matches
        // NOT LIKE gives the two "100" rows. NULL falls out of both LIKE and NOT LIKE.
        QCOMPARE(count(QStringLiteral("name not like '%علی%'")), 2);
        // With ! as the escape, %% becomes a literal percent, so only "100% x" matches.
        QCOMPARE(count(QStringLiteral("name like '%!%%' escape '!'")), 1);
        // A two-character escape makes the statement fail, so count gives -1.
        QCOMPARE(count(QStringLiteral("name like '%' escape 'ab'")), -1);
    }

    void orderByNameIsPersianAlphabetical()
    {
        TestDatabase store;
        Connection connection;
        connection.open(store.path());
        // Stored in an order that code points would keep.
        const QStringList shuffled = {
            QStringLiteral("گلناز"), QStringLiteral("ژاله"), QStringLiteral("چنگیز"), QStringLiteral("پریسا"),
            QStringLiteral("کاوه"),  QStringLiteral("زهرا"), QStringLiteral("جواد"),  QStringLiteral("بهرام"),
            QStringLiteral("آرش"),   QStringLiteral("یاسمن")};
        for (const QString& name : shuffled)
            store.addContact(1, name);
        const QStringList persianOrder = {
            QStringLiteral("آرش"),   QStringLiteral("بهرام"), QStringLiteral("پریسا"), QStringLiteral("جواد"),
            QStringLiteral("چنگیز"), QStringLiteral("زهرا"),  QStringLiteral("ژاله"),  QStringLiteral("کاوه"),
            QStringLiteral("گلناز"), QStringLiteral("یاسمن")};
        // The same order is required for a CRLF line break, lower-case names, a qualified column
        // in a join, and upper-case keywords.
        for (const char* sql : {"select name from phone\r\norder by name",
                                "select phone.name from grp inner join phone on 1=1 order by phone.name",
                                "SELECT Name FROM Phone ORDER BY Name"}) {
            // Grp is reset to one group on each pass, so the 1=1 join lists each contact exactly
            // once.
            store.exec(QStringLiteral("DELETE FROM Grp"));
            store.addGroup(1, QStringLiteral("g"));
            QStringList names;
            sqlite3_stmt* statement = nullptr;
            QCOMPARE(sqlite3_prepare_v2(connection.handle(), sql, -1, &statement, nullptr), SQLITE_OK);
            while (sqlite3_step(statement) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
            QCOMPARE(names, persianOrder);
        }
        // Numbers inside names by their value, whichever digits they are written in.
        for (const char* name : {"دفتر ۱۰", "دفتر 9", "دفتر ٢", "دفتر 100", "دفتر ۳"})
            store.addContact(2, QString::fromUtf8(name));
        QStringList numbered;
        sqlite3_stmt* statement = nullptr;
        QCOMPARE(sqlite3_prepare_v2(connection.handle(),
                                    "SELECT Name FROM Phone WHERE Code = 2 ORDER BY Name", -1, &statement,
                                    nullptr),
                 SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            numbered << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        // Ordered by value: 2, 3, 9, 10, 100, whatever digits each is written in.
        QCOMPARE(numbered,
                 QString::fromUtf8("دفتر ٢,دفتر ۳,دفتر 9,دفتر ۱۰,دفتر 100").split(QLatin1Char(',')));
        // Another SQLite program still reads and sorts the file with its own rules.
        QCOMPARE(store.rows(QStringLiteral("SELECT count(*) FROM Phone ORDER BY Name")), QStringList({"15"}));
    }
};

QTEST_MAIN(PersianTextTest)
#include "tst_persiantext.moc"
