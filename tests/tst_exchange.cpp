#include "exchange/ContactExchange.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

// Every contact as "group name|Name|Home|...|Ad3", in Row order.
QStringList contactsOf(TestDatabase& db)
{
    return db.rows(
        QStringLiteral("SELECT coalesce((SELECT g.Name FROM Grp g WHERE g.Code = p.Code), ''), "
                       "Name, Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3 "
                       "FROM Phone p ORDER BY Row"));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message of the DatabaseError an import throws, or empty when it succeeds.
QString importFailure(TestDatabase& db, const QString& file, ContactExchange::Format format)
{
    try {
        ContactExchange::importFile(db.path(), file, format);
    } catch (const DatabaseError& error) {
        return error.text();
    }
    return {};
}

QString fixture(const QString& name)
{
    return QStringLiteral(FIXTURES "/") + name;
}

} // namespace

class ExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void otherProgramsImports_data();
    void otherProgramsImports();
    void ldifRoundTrip();
    void roundTrip_data();
    void roundTrip();
    void vcardLinesAreFoldedWithinUtf8();
    void spreadsheetCsvImports();
    void groupsFoundByNameAndCodeOrCreated();
    void duplicatesAreSkipped();
    void extrasArePlacedOrReported();
    void phoneExportArrivesWhole();
    void emptyFilesImportNothing();
    void problemsInAFolderNameTheirFile();
    void malformedFilesAddNothing_data();
    void malformedFilesAddNothing();
};

// Files of other programs kept in tests/fixtures through the whole import: what
// is stored, and what the summary tells of what was passed over or left out.
void ExchangeTest::otherProgramsImports_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("summaryLines"); // among others
    const int vcard = int(ContactExchange::Format::VCard);
    QTest::newRow("a folder of cards, one a file")
        << fixture(QStringLiteral("cards")) << vcard
        << QStringList{QStringLiteral("دوستان|کامران مهدوی||||0912 333 4444|||||||"),
                       QStringLiteral("بدون گروه|لیلا صادقی|021 5566 7788||||||||||"),
                       QStringLiteral("بدون گروه|بهرام شاکری||021 9900 1122|||||||||")}
        << QStringList{QStringLiteral("3 contacts added, 2 groups created."),
                       QStringLiteral("Encoding: UTF-8, windows-1256.")};
    QTest::newRow("Thunderbird LDIF")
        << fixture(QStringLiteral("thunderbird.ldif")) << int(ContactExchange::Format::Ldif)
        << QStringList{QStringLiteral("بدون گروه|فرهاد زمانی|021 2211 3344|021 6677 8899|021 6677 8800|"
                                      "0912 555 6666|تهران|شرکت پارس||1414141414|خیابان فاطمی|پلاک ۱۲|"),
                       QStringLiteral("بدون گروه|نرگس امیری||||0919 000 1122|||||||")}
        << QStringList{QStringLiteral("Placed o -> Factory: 1"), QStringLiteral("Dropped mail: 1"),
                       QStringLiteral("Skipped mailing list (groupOfNames): 1")};
    QTest::newRow("iPhone with a group card")
        << fixture(QStringLiteral("iphone-3.0.vcf")) << vcard
        << QStringList{QStringLiteral("بدون گروه|مریم کریمی|(021) 2233-4455|021 8800 1200||0912 345 6789|"
                                      "تهران|شرکت نوآوران||1943813111|خیابان شریعتی||")}
        << QStringList{QStringLiteral("1 contacts added, 1 groups created."),
                       QStringLiteral("Skipped group card (KIND:group): 1")};
    QTest::newRow("vCard 4.0, further categories reported")
        << fixture(QStringLiteral("vcard-4.0.vcf")) << vcard
        << QStringList{QStringLiteral(
               "دوستان|سارا نیک‌پور||+98-21-4455-6677 x102||+98-912-111-2233|||||||")}
        << QStringList{QStringLiteral("Dropped CATEGORIES: 2"),
                       QStringLiteral("Skipped group card (KIND:group): 1")};
}

void ExchangeTest::otherProgramsImports()
{
    QFETCH(QString, path);
    QFETCH(int, format);
    QFETCH(QStringList, summaryLines);
    TestDatabase db;
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), path, ContactExchange::Format(format));
    QTEST(contactsOf(db), "contacts");
    const QStringList lines = summary.lines();
    for (const QString& line : summaryLines)
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
}

// Our own LDIF export read back: every column, the group and its code; a file
// Thunderbird reads, every non-ASCII value in base64.
void ExchangeTest::ldifRoundTrip()
{
    TestDatabase source;
    source.addGroup(7, QStringLiteral("دوستان"));
    source.addContact(7, QStringLiteral("علی رضایی"),
                      {QStringLiteral("2233 4455"), QStringLiteral("021-8877"), QStringLiteral("021-8878"),
                       QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"), QStringLiteral("تهران"),
                       QStringLiteral("کارخانه, نمونه"), QStringLiteral("021"), QStringLiteral("1234567890"),
                       QStringLiteral("خیابان آزادی"), QStringLiteral("کوچه ۱۲"), QStringLiteral("پلاک ۳")});
    source.addContact(7, QStringLiteral("Plain: ASCII"), {QStringLiteral("123")});
    const QString file = source.folder() + QStringLiteral("/contacts.ldif");
    QCOMPARE(ContactExchange::exportFile(source.path(), file, ContactExchange::Format::Ldif), 2);
    const QByteArray written = readFile(file);
    QVERIFY(written.contains("dn:: ")); // a Persian name in the dn
    QVERIFY(written.contains("cn: Plain: ASCII\n"));
    QVERIFY(written.contains("homePhone: 2233 4455\n"));
    for (const QByteArray& line : written.split('\n'))
        QVERIFY2(line.size() <= 76 && !QString::fromLatin1(line).contains(QChar(0xFFFD)), line.constData());

    TestDatabase target;
    const ContactExchange::Summary summary =
        ContactExchange::importFile(target.path(), file, ContactExchange::Format::Ldif);
    QCOMPARE(summary.contactsAdded, 2);
    QCOMPARE(summary.dropped, (QMap<QString, int>()));
    QCOMPARE(contactsOf(target), contactsOf(source));
    QCOMPARE(target.rows(QStringLiteral("SELECT Code, Name FROM Grp")),
             QStringList{QStringLiteral("7|دوستان")});
}

void ExchangeTest::roundTrip_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("vCard") << int(ContactExchange::Format::VCard);
    QTest::newRow("CSV") << int(ContactExchange::Format::Csv);
}

// Export then import into a new database gives back every text and group.
void ExchangeTest::roundTrip()
{
    QFETCH(int, format);
    TestDatabase source;
    // Codes neither from 1 nor in the order the contacts name them.
    source.addGroup(7, QStringLiteral("دوستان"));
    source.addGroup(3, QStringLiteral("همکاران; \"کار\", \\ اداره"));
    source.addGroup(5, QStringLiteral("كاركنان ي ك")); // Arabic kaf and yeh
    const QString longText = QStringLiteral("خیابان آزادی، کوچه ۱۲ ").repeated(20);
    const QList<QStringList> contacts{
        {QStringLiteral("5"), QStringLiteral("علی رضایی"), QStringLiteral("۰۲۱۸۸۷۷۶۶۵۵")},
        {QStringLiteral("3"), QString()}, // every text empty
        {QStringLiteral("3"), QStringLiteral("\"Quoted\", with; semicolons\\and,commas"),
         QStringLiteral("1,2;3"), QStringLiteral("a\\,b"), QStringLiteral("\\n not a break"), QString(),
         QStringLiteral("تهران")},
        {QStringLiteral("7"), QStringLiteral("مريم كريمي"), QString(), QString(), QString(),
         QStringLiteral("٠٩١٢٣٤٥٦٧٨٩"), QStringLiteral("شهر\nدوم"),
         QStringLiteral("کارخانه 😀👨‍👩‍👧"), QStringLiteral("۰۲۱"),
         QStringLiteral("12345-67890"), longText, QStringLiteral("line one\nline two"),
         QStringLiteral(" leading and trailing ")},
        {QStringLiteral("5"), QStringLiteral("😀").repeated(40), QString(), QString(), QString(), QString(),
         QString(), QString(), QString(), QString(), QString(), QStringLiteral("only Ad2"), QString()},
    };
    for (const QStringList& contact : contacts)
        source.addContact(contact[0].toInt(), contact[1], contact.mid(2));
    source.exec(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (NULL, 'بی‌گروه')"));

    const auto exchangeFormat = ContactExchange::Format(format);
    const QString file = source.folder() + QStringLiteral("/contacts.out");
    QCOMPARE(ContactExchange::exportFile(source.path(), file, exchangeFormat), int(contacts.size()) + 1);

    TestDatabase target;
    const ContactExchange::Summary summary = ContactExchange::importFile(target.path(), file, exchangeFormat);
    QCOMPARE(summary.contactsAdded, int(contacts.size()) + 1);
    // The same groups under the same codes, and the contact without a group filed under one.
    QCOMPARE(summary.groupsCreated, 4);
    QCOMPARE(summary.filedUnderFallback, 1);
    source.exec(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (8, 'بدون گروه')"));
    source.exec(QStringLiteral("UPDATE Phone SET Code = 8 WHERE Code IS NULL"));
    QCOMPARE(contactsOf(target), contactsOf(source));
    QCOMPARE(target.rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY Code")),
             source.rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY Code")));

    // Into the same database again: every contact is there already, and no group is made twice.
    const ContactExchange::Summary again = ContactExchange::importFile(target.path(), file, exchangeFormat);
    QCOMPARE(again.groupsCreated, 0);
    QCOMPARE(again.contactsAdded, 0);
    QCOMPARE(again.duplicatesSkipped, int(contacts.size()) + 1);
    QCOMPARE(contactsOf(target).size(), contacts.size() + 1);
    ContactImportOptions duplicates;
    duplicates.allowDuplicates = true;
    QCOMPARE(ContactExchange::importFile(target.path(), file, exchangeFormat, duplicates).contactsAdded,
             int(contacts.size()) + 1);
    QCOMPARE(contactsOf(target).size(), 2 * (contacts.size() + 1));
}

void ExchangeTest::vcardLinesAreFoldedWithinUtf8()
{
    TestDatabase source;
    source.addContact(0, QStringLiteral("ب").repeated(37) + QStringLiteral("😀").repeated(30));
    const QString file = source.folder() + QStringLiteral("/folded.vcf");
    ContactExchange::exportFile(source.path(), file, ContactExchange::Format::VCard);
    const QByteArray bytes = readFile(file);
    QVERIFY(!bytes.contains("\n\n"));
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        QVERIFY2(line.endsWith('\r'), "every line ends with CRLF");
        QVERIFY2(line.size() - 1 <= 75, line.constData());
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)decoder(line.startsWith(' ') ? line.mid(1) : line);
        QVERIFY2(!decoder.hasError(), "no UTF-8 sequence is split across lines");
    }
    QVERIFY(bytes.count("\r\n ") >= 2);
}

// What a spreadsheet program saves back: BOM, CRLF, columns in another order
// and letter case, some left out, quoted fields with commas, quotes and breaks.
void ExchangeTest::spreadsheetCsvImports()
{
    TestDatabase db;
    db.addGroup(7, QStringLiteral("خانواده"));
    const QString file = db.folder() + QStringLiteral("/sheet.csv");
    writeFile(file, "\xEF\xBB\xBF"
                    "NAME,groupname,mobil,Ad1,code\r\n"
                    "\"Smith, \"\"Jo\"\"\",خانواده,0912,\"first\r\nsecond\",\r\n"
                    "رضا,دوستان,,,\r\n"
                    ",,,,\r\n"
                    "\r\n"
                    "Mina,other,,,۷\r\n");
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::Csv);
    QCOMPARE(summary.contactsAdded, 3);
    QCOMPARE(summary.groupsCreated, 2);
    // Mina's row names the group "other": code 7 is another group's, so "other" is made.
    QCOMPARE(db.rows(QStringLiteral("SELECT Code, Name, Mobil, Ad1, Home FROM Phone ORDER BY Row")),
             (QStringList{QStringLiteral("7|Smith, \"Jo\"|0912|first\r\nsecond|"), QStringLiteral("8|رضا|||"),
                          QStringLiteral("9|Mina|||")}));
}

// A contact goes to the group its card names, never to another group that happens to
// have the card's code; a new group keeps the card's code when that is free.
void ExchangeTest::groupsFoundByNameAndCodeOrCreated()
{
    TestDatabase db;
    db.addGroup(4, QStringLiteral("الف"));
    db.addGroup(9, QStringLiteral("ب"));
    const QString file = db.folder() + QStringLiteral("/groups.vcf");
    writeFile(file,
              "BEGIN:VCARD\nFN:both\nCATEGORIES:الف\nX-PHONEBOOK-GROUP-CODE:4\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:by name\nCATEGORIES:ب\nX-PHONEBOOK-GROUP-CODE:55\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:another group's code\nCATEGORIES:ب\nX-PHONEBOOK-GROUP-CODE:4\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:code only\nX-PHONEBOOK-GROUP-CODE:4\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:new\nCATEGORIES:پ\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:new again\nCATEGORIES:پ\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:new, its code free\nCATEGORIES:ت\nX-PHONEBOOK-GROUP-CODE:20\nEND:VCARD\n"
              "BEGIN:VCARD\nFN:no group\nEND:VCARD\n");
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    QCOMPARE(summary.groupsCreated, 3);
    QCOMPARE(summary.filedUnderFallback, 1);
    QCOMPARE(db.rows(QStringLiteral("SELECT Name, Code FROM Phone ORDER BY Row")),
             (QStringList{QStringLiteral("both|4"), QStringLiteral("by name|9"),
                          QStringLiteral("another group's code|9"), QStringLiteral("code only|4"),
                          QStringLiteral("new|10"), QStringLiteral("new again|10"),
                          QStringLiteral("new, its code free|20"), QStringLiteral("no group|21")}));
    QCOMPARE(db.rows(QStringLiteral("SELECT Code, Name FROM Grp WHERE Code >= 10 ORDER BY Code")),
             (QStringList{QStringLiteral("10|پ"), QStringLiteral("20|ت"), QStringLiteral("21|بدون گروه")}));

    // Told a group for contacts without one: that group, found by name or made.
    writeFile(file, "BEGIN:VCARD\nFN:still no group\nEND:VCARD\n");
    ContactImportOptions options;
    options.fallbackGroup = QStringLiteral("ب");
    QCOMPARE(
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard, options).groupsCreated,
        0);
    QCOMPARE(db.rows(QStringLiteral("SELECT Code FROM Phone WHERE Name = 'still no group'")),
             QStringList{QStringLiteral("9")});
}

// A duplicate has the name and the numbers of a stored contact, whatever digits
// the numbers were typed in; it is skipped and counted.
void ExchangeTest::duplicatesAreSkipped()
{
    TestDatabase db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addContact(1, QStringLiteral("علی"),
                  {QStringLiteral("۰۲۱-۸۸۷۷"), QString(), QString(), QStringLiteral("٠٩١٢ ١٢٣")});
    const QString file = db.folder() + QStringLiteral("/again.vcf");
    writeFile(file, "BEGIN:VCARD\nFN:علی\nTEL;TYPE=HOME:02188 77\nTEL;TYPE=CELL:0912123\nCATEGORIES:دوستان\n"
                    "END:VCARD\n"
                    "BEGIN:VCARD\nFN:علی\nTEL;TYPE=CELL:0912 999\nCATEGORIES:دوستان\nEND:VCARD\n"
                    "BEGIN:VCARD\nFN:علی\nTEL;TYPE=CELL:0912 999\nCATEGORIES:دوستان\nEND:VCARD\n");
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    QCOMPARE(summary.contactsAdded, 1);
    QCOMPARE(summary.duplicatesSkipped, 2);
    QVERIFY(summary.lines().join(u'\n').contains(QStringLiteral("2 contacts skipped")));
}

// Values without a column of their own go into an empty one where they fit;
// the rest is counted as dropped, kind by kind.
void ExchangeTest::extrasArePlacedOrReported()
{
    TestDatabase db;
    using Kind = ContactRecord::Extra::Kind;
    ContactRecord full;
    full.groupName = QStringLiteral("دوستان");
    full.texts = {{QStringLiteral("Name"), QStringLiteral("سارا")},
                  {QStringLiteral("Mobil"), QStringLiteral("0912")},
                  {QStringLiteral("Home"), QStringLiteral("021")}};
    full.extras = {{Kind::Telephone, QStringLiteral("TEL;TYPE=CELL"), QStringLiteral("0935")},
                   {Kind::Telephone, QStringLiteral("TEL;TYPE=PAGER"), QStringLiteral("0999")},
                   {Kind::Telephone, QStringLiteral("TEL;TYPE=OTHER"), QStringLiteral("0888")},
                   {Kind::Organisation, QStringLiteral("ORG"), QStringLiteral("شرکت نمونه")},
                   {Kind::Other, QStringLiteral("EMAIL"), QStringLiteral("sara@example.org")}};
    ContactRecord busy = full;
    busy.texts.insert(QStringLiteral("Factory"), QStringLiteral("کارخانه"));
    busy.texts.insert(QStringLiteral("Name"), QStringLiteral("مینا"));
    Connection connection;
    connection.open(db.path());
    const ContactExchange::Summary summary = ContactExchange::store(connection, {full, busy});
    QCOMPARE(
        db.rows(QStringLiteral("SELECT Name, Home, Company, Fax, Mobil, Factory FROM Phone ORDER BY Row")),
        (QStringList{QStringLiteral("سارا|021|0935|0999|0912|شرکت نمونه"),
                     QStringLiteral("مینا|021|0935|0999|0912|کارخانه")}));
    QCOMPARE(summary.placed.value(QStringLiteral("TEL;TYPE=CELL -> Company")), 2);
    QCOMPARE(summary.placed.value(QStringLiteral("TEL;TYPE=PAGER -> Fax")), 2);
    QCOMPARE(summary.placed.value(QStringLiteral("ORG -> Factory")), 1);
    QCOMPARE(summary.dropped, (QMap<QString, int>{{QStringLiteral("TEL;TYPE=OTHER"), 2},
                                                  {QStringLiteral("EMAIL"), 2},
                                                  {QStringLiteral("ORG"), 1}}));
}

// A phone's export through the whole import: decoded, every number kept in a free
// column, the rest reported, the contact filed under a group.
void ExchangeTest::phoneExportArrivesWhole()
{
    TestDatabase db;
    const QString file = db.folder() + QStringLiteral("/android.vcf");
    // "علی رضایی" in quoted-printable UTF-8, with a soft line break.
    writeFile(
        file,
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D8=B1=D8=B6=D8=A7=DB=8C=DB=8C;=D8=B9=D9=84=DB=8C;;;\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D8=B9=D9=84=DB=8C =D8=B1=D8=B6=D8=A7=\r\n"
        "=DB=8C=DB=8C\r\n"
        "TEL;CELL:0912 123 4567\r\nTEL;CELL:0935 000 1122\r\nTEL;HOME:021-88776655\r\n"
        "EMAIL;HOME:ali@example.org\r\nEND:VCARD\r\n");
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    QCOMPARE(summary.contactsAdded, 1);
    QCOMPARE(db.rows(QStringLiteral("SELECT g.Name, p.Name, p.Mobil, p.Company, p.Home FROM Phone p "
                                    "JOIN Grp g ON g.Code = p.Code")),
             QStringList{QStringLiteral("بدون گروه|علی رضایی|0912 123 4567|0935 000 1122|021-88776655")});
    const QString lines = summary.lines().join(u'\n');
    QVERIFY2(lines.contains(QStringLiteral(" -> Company: 1")), qPrintable(lines));
    QVERIFY2(lines.contains(QStringLiteral("Dropped EMAIL")), qPrintable(lines));
    QVERIFY2(lines.contains(QStringLiteral("filed under «بدون گروه»")), qPrintable(lines));
}

void ExchangeTest::emptyFilesImportNothing()
{
    TestDatabase db;
    const QString file = db.folder() + QStringLiteral("/empty.vcf");
    writeFile(file, QByteArray());
    QVERIFY(!importFailure(db, file, ContactExchange::Format::VCard).isEmpty());
    writeFile(file, "Name,Mobil\r\n");
    QVERIFY(!importFailure(db, file, ContactExchange::Format::Csv).isEmpty());
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("0")});
}

void ExchangeTest::malformedFilesAddNothing_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expectedLines");
    const auto vcard = int(ContactExchange::Format::VCard);
    const auto csv = int(ContactExchange::Format::Csv);
    QTest::newRow("vCard missing END, stray END, bad code")
        << vcard
        << QByteArray("BEGIN:VCARD\r\nFN:good\r\nEND:VCARD\r\n"                            // 1-3
                      "BEGIN:VCARD\r\nFN:open\r\n"                                         // 4-5
                      "BEGIN:VCARD\r\nFN:x\r\nX-PHONEBOOK-GROUP-CODE:abc\r\nEND:VCARD\r\n" // 6-9
                      "END:VCARD\r\n"                                                      // 10
                      "BEGIN:VCARD\r\nFN:never closed\r\n")                                // 11-12
        << QStringList{QStringLiteral("line 4:"), QStringLiteral("line 8:"), QStringLiteral("line 10:"),
                       QStringLiteral("line 11:")};
    QTest::newRow("vCard property outside a card")
        << vcard << QByteArray("FN:alone\nBEGIN:VCARD\nFN:fine\nEND:VCARD\n")
        << QStringList{QStringLiteral("line 1:")};
    QTest::newRow("CSV wrong field count and bad code")
        << csv << QByteArray("Name,Code\r\ngood,1\r\n\"multi\nline\",2\r\ntoo,many,fields\r\nbad,x1\r\n")
        << QStringList{QStringLiteral("line 5:"), QStringLiteral("line 6:")};
    QTest::newRow("CSV unterminated quote")
        << csv << QByteArray("Name\ngood\n\"never closed\nmore\n") << QStringList{QStringLiteral("line 3:")};
    QTest::newRow("LDIF line without a colon, broken base64, bad code")
        << int(ContactExchange::Format::Ldif)
        << QByteArray("version: 1\n\ndn: cn=a\ncn: a\n\n"              // 1-5
                      "dn: cn=b\nno colon here\ncn:: !!not base64\n\n" // 6-9
                      "dn: cn=c\ncn: c\nphonebookGroupCode: x\n")      // 10-12
        << QStringList{QStringLiteral("line 7:"), QStringLiteral("line 8:"), QStringLiteral("line 12:")};
    QTest::newRow("CSV with no name or number column")
        << csv << QByteArray("Telefon,Handy\na,b\n") << QStringList{QStringLiteral("line 1:")};
}

void ExchangeTest::malformedFilesAddNothing()
{
    QFETCH(int, format);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expectedLines);
    TestDatabase db;
    db.addGroup(1, QStringLiteral("existing"));
    const QString file = db.folder() + QStringLiteral("/bad.in");
    writeFile(file, content);
    const QString failure = importFailure(db, file, ContactExchange::Format(format));
    QVERIFY2(failure.contains(QStringLiteral("nothing was added")), qPrintable(failure));
    for (const QString& line : expectedLines)
        QVERIFY2(failure.contains(line), qPrintable(failure));
    QCOMPARE(failure.count(QRegularExpression(QStringLiteral("line \\d+:"))), expectedLines.size());
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("0")});
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Grp")), QStringList{QStringLiteral("1")});
}

// A problem in a folder of cards names its file; nothing of any file is added.
void ExchangeTest::problemsInAFolderNameTheirFile()
{
    TestDatabase db;
    const QString folder = db.folder() + QStringLiteral("/cards");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/a.vcf"), "BEGIN:VCARD\r\nFN:good\r\nEND:VCARD\r\n");
    writeFile(folder + QStringLiteral("/b.vcf"), "BEGIN:VCARD\r\nFN:open\r\n");
    const QString failure = importFailure(db, folder, ContactExchange::Format::VCard);
    QVERIFY2(failure.contains(QStringLiteral("b.vcf: line 1:")), qPrintable(failure));
    QVERIFY2(!failure.contains(QStringLiteral("a.vcf")), qPrintable(failure));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("0")});
    // A folder without cards holds no contacts.
    const QString empty = db.folder() + QStringLiteral("/empty");
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(importFailure(db, empty, ContactExchange::Format::VCard)
                .contains(QStringLiteral("holds no contacts")));
}

QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_exchange.moc"
