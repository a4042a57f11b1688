/*
 * Drives the contact import and export end to end against throwaway databases. Each slot builds a
 * TestDatabase, writes or exports a vCard, CSV or LDIF file, and runs ContactExchange::importFile,
 * exportFile or store. It then compares the Phone and Grp rows and the returned Summary with what
 * is expected. The helpers below read every contact back as one joined text, write and read raw
 * files, turn a thrown DatabaseError into its message, and collect one vCard property per exported
 * card. Data-driven slots pair a _data method that adds columns and rows with a test method that
 * fetches them.
 */
#include "exchange/ContactExchange.h"
#include "exchange/DatabaseBackup.h"
#include "exchange/DirectoryCopy.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

// Every contact as "group name|Name|Home|...|Ad3", in Row order.
QStringList contactsOf(TestDatabase& db)
{
    // The correlated subquery turns a NULL or unknown group code into an empty first field instead
    // of dropping the row, so contacts outside any group still compare. Ordering by Row makes two
    // databases comparable only when they were filled in the same order.
    return db.rows(
        QStringLiteral("SELECT coalesce((SELECT g.Name FROM Grp g WHERE g.Code = p.Code), ''), "
                       "Name, Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3 "
                       "FROM Phone p ORDER BY Row"));
}

// On a failed open, QVERIFY records the failure and returns from this void helper, and the caller
// goes on. The QFile closes when it leaves scope, so the bytes are on disk before the caller
// imports the file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array rather than failing, so callers see the
// problem only through their own checks on the content.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The message of the DatabaseError an import throws, or empty when it succeeds.
QString importFailure(TestDatabase& db, const QString& file, ContactExchange::Format format)
{
    // Only DatabaseError is caught; any other exception leaves the test. A successful import
    // discards its Summary and yields an empty text, which callers read as no failure.
    try {
        ContactExchange::importFile(db.path(), file, format);
    } catch (const DatabaseError& error) {
        return error.text();
    }
    return {};
}

// Each card's value of `property` ("UID", "REV") in a vCard export of `database`,
// in Row order; an empty text for a card without one.
QStringList exportedValues(const QString& database, const QString& file, const QByteArray& property)
{
    // Exports afresh on every call, so two calls on an unchanged database show whether the
    // exported values are stable.
    ContactExchange::exportFile(database, file, ContactExchange::Format::VCard);
    QStringList values;
    // Each BEGIN:VCARD opens a new empty entry that the property lines of that card then fill. The
    // export must begin every card with BEGIN before any property. Splitting on LF leaves the CR
    // of each line, and trimmed() removes it from the value.
    for (const QByteArray& line : readFile(file).split('\n')) {
        if (line.startsWith("BEGIN:VCARD"))
            values << QString();
        else if (line.startsWith(property + ':'))
            values.last() = QString::fromUtf8(line.mid(property.size() + 1).trimmed());
    }
    return values;
}

QString fixture(const QString& name)
{
    // FIXTURES must expand to a string literal, since it is joined to "/" by literal concatenation
    // inside QStringLiteral.
    return QStringLiteral(FIXTURES "/") + name;
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot with a matching _data slot runs
// once per row that slot adds.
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
    void cardsKeepTheirUid();
    void spreadsheetCsvImports();
    void groupsFoundByNameAndCodeOrCreated();
    void duplicatesAreSkipped();
    void duplicatesAsAReaderSeesThem_data();
    void duplicatesAsAReaderSeesThem();
    void roundTripThroughAPhoneAddsNothing();
    void strippedExportAddsNothing();
    void contactsWithoutNameOrNumberAreSkipped();
    void extrasArePlacedOrReported();
    void phoneExportArrivesWhole();
    void emptyFilesImportNothing();
    void problemsInAFolderNameTheirFile();
    void malformedFilesAddNothing_data();
    void malformedFilesAddNothing();
    void bigFilesGoBothWays_data();
    void bigFilesGoBothWays();
    void encodingShownPastTheFirstPiece_data();
    void encodingShownPastTheFirstPiece();
};

// Files of other programs kept in tests/fixtures through the whole import: what
// is stored, and what the summary tells of what was passed over or left out.
void ExchangeTest::otherProgramsImports_data()
{
    // The format column holds the enum as an int, and the test casts it back with
    // ContactExchange::Format(format).
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QStringList>("summaryLines"); // among others
    const int vcard = int(ContactExchange::Format::VCard);
    // A folder path imports every card file inside it. The summary names two encodings, so the
    // files were not all read alike. Two groups are created: the one a card names, and the
    // fallback group for the two cards that name none.
    QTest::newRow("a folder of cards, one a file")
        << fixture(QStringLiteral("cards")) << vcard
        << QStringList{QStringLiteral("دوستان|کامران مهدوی||||0912 333 4444|||||||"),
                       QStringLiteral("بدون گروه|لیلا صادقی|021 5566 7788||||||||||"),
                       QStringLiteral("بدون گروه|بهرام شاکری||021 9900 1122|||||||||")}
        << QStringList{QStringLiteral("3 contacts added, 2 groups created."),
                       QStringLiteral("Encoding: UTF-8, windows-1256.")};
    // The LDIF attributes fill every column. The o attribute is reported as placed in Factory,
    // mail has no column and is dropped, and a groupOfNames entry is skipped as a mailing list.
    QTest::newRow("Thunderbird LDIF")
        << fixture(QStringLiteral("thunderbird.ldif")) << int(ContactExchange::Format::Ldif)
        << QStringList{QStringLiteral("بدون گروه|فرهاد زمانی|021 2211 3344|021 6677 8899|021 6677 8800|"
                                      "0912 555 6666|تهران|شرکت پارس||1414141414|خیابان فاطمی|پلاک ۱۲|"),
                       QStringLiteral("بدون گروه|نرگس امیری||||0919 000 1122|||||||")}
        << QStringList{QStringLiteral("Placed o -> Factory: 1"), QStringLiteral("Dropped mail: 1"),
                       QStringLiteral("Skipped mailing list (groupOfNames): 1")};
    // The group card is skipped rather than stored as a contact, yet one group is created: the
    // fallback group for the single person card.
    QTest::newRow("iPhone with a group card")
        << fixture(QStringLiteral("iphone-3.0.vcf")) << vcard
        << QStringList{QStringLiteral("بدون گروه|مریم کریمی|(021) 2233-4455|021 8800 1200||0912 345 6789|"
                                      "تهران|شرکت نوآوران||1943813111|خیابان شریعتی||")}
        << QStringList{QStringLiteral("1 contacts added, 1 groups created."),
                       QStringLiteral("Skipped group card (KIND:group): 1")};
    // The contact is filed under one category, and the summary counts the two further categories
    // as dropped.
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
    // QTEST fetches the contacts column itself and compares it, which is why only the other
    // columns are fetched above.
    QTEST(contactsOf(db), "contacts");
    const QStringList lines = summary.lines();
    // Each expected line must appear somewhere in the summary, while other lines may come in any
    // order. On failure the whole summary is printed.
    for (const QString& line : summaryLines)
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
}

// Our own LDIF export read back: every column, the group and its code; a file
// Thunderbird reads, every non-ASCII value in base64.
void ExchangeTest::ldifRoundTrip()
{
    TestDatabase source;
    // With code 7, the last check shows that the imported group keeps the code the export wrote
    // rather than getting a fresh number.
    source.addGroup(7, QStringLiteral("دوستان"));
    // The values fill the columns after Name in the order contactsOf lists them, from Home to Ad3.
    // The Factory value holds a comma that LDIF must carry unchanged.
    source.addContact(7, QStringLiteral("علی رضایی"),
                      {QStringLiteral("2233 4455"), QStringLiteral("021-8877"), QStringLiteral("021-8878"),
                       QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"), QStringLiteral("تهران"),
                       QStringLiteral("کارخانه, نمونه"), QStringLiteral("021"), QStringLiteral("1234567890"),
                       QStringLiteral("خیابان آزادی"), QStringLiteral("کوچه ۱۲"), QStringLiteral("پلاک ۳")});
    // An ASCII-only value with a colon in it, which the checks below expect written as-is after a
    // single colon rather than in base64.
    source.addContact(7, QStringLiteral("Plain: ASCII"), {QStringLiteral("123")});
    const QString file = source.folder() + QStringLiteral("/contacts.ldif");
    // exportFile returns the number of contacts written, here both.
    QCOMPARE(ContactExchange::exportFile(source.path(), file, ContactExchange::Format::Ldif), 2);
    const QByteArray written = readFile(file);
    // A double colon marks a base64 value in LDIF; here it is the dn that holds the Persian name.
    QVERIFY(written.contains("dn:: ")); // a Persian name in the dn
    QVERIFY(written.contains("cn: Plain: ASCII\n"));
    QVERIFY(written.contains("homePhone: 2233 4455\n"));
    // No exported line may exceed 76 bytes, so long values must be folded.
    for (const QByteArray& line : written.split('\n'))
        QVERIFY2(line.size() <= 76 && !QString::fromLatin1(line).contains(QChar(0xFFFD)), line.constData());

    TestDatabase target;
    const ContactExchange::Summary summary =
        ContactExchange::importFile(target.path(), file, ContactExchange::Format::Ldif);
    QCOMPARE(summary.contactsAdded, 2);
    // An empty dropped map shows that every attribute the export writes has a column on import.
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
    // This name holds a semicolon, double quotes, a comma and a backslash, all special in vCard or
    // CSV. The export must escape them and the import must undo the escaping.
    source.addGroup(3, QStringLiteral("همکاران; \"کار\", \\ اداره"));
    source.addGroup(5, QStringLiteral("كاركنان ي ك")); // Arabic kaf and yeh
    // Twenty repeats give an address far longer than one vCard line, so the export has to fold it.
    const QString longText = QStringLiteral("خیابان آزادی، کوچه ۱۲ ").repeated(20);
    // Each list holds the group code, then Name, then the remaining columns in contactsOf order,
    // and missing trailing entries stay empty. The cases cover escape characters, other digit
    // forms, embedded line breaks, emoji including a joined sequence, and blanks at both ends that
    // must survive.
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
    // contact.mid(2) passes everything after the code and the name as the column texts.
    for (const QStringList& contact : contacts)
        source.addContact(contact[0].toInt(), contact[1], contact.mid(2));
    // A contact with a NULL group code, which the export must still write and the import files
    // under the fallback group.
    source.exec(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (NULL, 'بی‌گروه')"));

    const auto exchangeFormat = ContactExchange::Format(format);
    const QString file = source.folder() + QStringLiteral("/contacts.out");
    // The count includes the empty contact and the NULL-code one: 5 + 1 = 6.
    QCOMPARE(ContactExchange::exportFile(source.path(), file, exchangeFormat), int(contacts.size()) + 1);

    TestDatabase target;
    const ContactExchange::Summary summary = ContactExchange::importFile(target.path(), file, exchangeFormat);
    // All but the contact without a name or a number, which is no contact to import.
    const int stored = int(contacts.size());
    // stored is 5: the 6 exported contacts less the empty one.
    QCOMPARE(summary.contactsAdded, stored);
    QCOMPARE(summary.withoutNameOrNumber, 1);
    // The same groups under the same codes, and the contact without a group filed under one.
    QCOMPARE(summary.groupsCreated, 4);
    QCOMPARE(summary.filedUnderFallback, 1);
    // The source is brought to what the import should have made. The fallback group sits at code
    // 8, one above the highest code 7, and holds the NULL-code contact. The empty contact is
    // removed.
    source.exec(QStringLiteral("INSERT INTO Grp (Code, Name) VALUES (8, 'بدون گروه')"));
    source.exec(QStringLiteral("UPDATE Phone SET Code = 8 WHERE Code IS NULL"));
    source.exec(QStringLiteral("DELETE FROM Phone WHERE Name = ''"));
    QCOMPARE(contactsOf(target), contactsOf(source));
    QCOMPARE(target.rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY Code")),
             source.rows(QStringLiteral("SELECT Code, Name FROM Grp ORDER BY Code")));

    // Into the same database again: every contact is there already, and no group is made twice.
    const ContactExchange::Summary again = ContactExchange::importFile(target.path(), file, exchangeFormat);
    // Duplicates are judged against the store, so all five contacts are skipped. No group is
    // created, since each is found by name.
    QCOMPARE(again.groupsCreated, 0);
    QCOMPARE(again.contactsAdded, 0);
    QCOMPARE(again.duplicatesSkipped, stored);
    QCOMPARE(contactsOf(target).size(), stored);
    // allowDuplicates turns the check off, so the same file adds all five again and the table
    // doubles to ten.
    ContactImportOptions duplicates;
    duplicates.allowDuplicates = true;
    QCOMPARE(ContactExchange::importFile(target.path(), file, exchangeFormat, duplicates).contactsAdded,
             stored);
    QCOMPARE(contactsOf(target).size(), 2 * stored);
}

void ExchangeTest::vcardLinesAreFoldedWithinUtf8()
{
    TestDatabase source;
    // 37 two-byte letters and 30 four-byte emoji make 74 + 120 = 194 bytes of name. Mixing the two
    // widths means a fold placed by byte count alone could split a character.
    source.addContact(0, QStringLiteral("ب").repeated(37) + QStringLiteral("😀").repeated(30));
    const QString file = source.folder() + QStringLiteral("/folded.vcf");
    ContactExchange::exportFile(source.path(), file, ContactExchange::Format::VCard);
    const QByteArray bytes = readFile(file);
    QVERIFY(!bytes.contains("\n\n"));
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        // Lines were split on LF, so each must still end in its CR. The limit of 75 bytes excludes
        // that CR.
        QVERIFY2(line.endsWith('\r'), "every line ends with CRLF");
        QVERIFY2(line.size() - 1 <= 75, line.constData());
        // A split character would leave the next line starting with continuation bytes. This fresh
        // decoder reports those as an error once the fold's leading blank is removed.
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)decoder(line.startsWith(' ') ? line.mid(1) : line);
        QVERIFY2(!decoder.hasError(), "no UTF-8 sequence is split across lines");
    }
    // 3 + 194 bytes do not fit in 75 + 74, so at least three lines and two folds are needed.
    QVERIFY(bytes.count("\r\n ") >= 2);
}

// A card's UID stays with its contact: the same on every export, kept by a copy
// and by a backup, another for each contact and for another directory's same Row.
void ExchangeTest::cardsKeepTheirUid()
{
    TestDatabase source;
    source.addGroup(1, QStringLiteral("دوستان"));
    source.addContact(1, QStringLiteral("الف"));
    source.addContact(1, QStringLiteral("ب"));
    // The table definitions are read up front to show later that exporting UIDs leaves the Phone
    // and Grp schema unchanged.
    const QString schema = QStringLiteral("SELECT sql FROM sqlite_master WHERE name IN ('Phone', 'Grp')");
    const QStringList tables = source.rows(schema);
    const QString folder = source.folder();

    // The UIDs must be urn:uuid values, distinct per contact, and the same on a second export.
    const QStringList uids = exportedValues(source.path(), folder + QStringLiteral("/1.vcf"), "UID");
    QCOMPARE(uids.size(), 2);
    QVERIFY2(uids[0].startsWith(QStringLiteral("urn:uuid:")) && uids[0] != uids[1],
             qPrintable(uids.join(u' ')));
    QCOMPARE(exportedValues(source.path(), folder + QStringLiteral("/2.vcf"), "UID"), uids);
    // Every card's REV must parse as an ISO date-time.
    for (const QString& revised : exportedValues(source.path(), folder + QStringLiteral("/3.vcf"), "REV"))
        QVERIFY2(QDateTime::fromString(revised, Qt::ISODate).isValid(), qPrintable(revised));
    QCOMPARE(source.rows(schema), tables);

    // The first contact gone, a new one added: its Row is new, and so is its UID.
    source.exec(QStringLiteral("DELETE FROM Phone WHERE Name = 'الف'"));
    source.addContact(1, QStringLiteral("پ"));
    const QStringList afterChange = exportedValues(source.path(), folder + QStringLiteral("/4.vcf"), "UID");
    // value() yields an empty text when fewer cards came back, so these comparisons fail instead
    // of reading out of range.
    QCOMPARE(afterChange.value(0), uids[1]);
    QVERIFY(!uids.contains(afterChange.value(1)));

    // A second database with the same names in the same Rows gets other UIDs, so a UID does not
    // follow from Row alone.
    TestDatabase other;
    other.addContact(1, QStringLiteral("الف"));
    other.addContact(1, QStringLiteral("ب"));
    const QStringList otherUids =
        exportedValues(other.path(), other.folder() + QStringLiteral("/o.vcf"), "UID");
    QCOMPARE(otherUids.size(), 2);
    QVERIFY(!otherUids.contains(uids[0]) && !otherUids.contains(uids[1]));

    // The Connections are scoped so that both are closed before the copy is exported.
    TestDatabase copied;
    {
        Connection from;
        from.open(source.path());
        Connection to;
        to.open(copied.path());
        DirectoryCopy::run(from, to);
    }
    // The copy and the backup must both export the same UIDs as the source after the change.
    QCOMPARE(exportedValues(copied.path(), copied.folder() + QStringLiteral("/c.vcf"), "UID"), afterChange);
    const QString backup = folder + QStringLiteral("/backup.mdb");
    DatabaseBackup::run(source.path(), backup);
    QCOMPARE(exportedValues(backup, folder + QStringLiteral("/b.vcf"), "UID"), afterChange);
}

// What a spreadsheet program saves back: BOM, CRLF, columns in another order
// and letter case, some left out, quoted fields with commas, quotes and breaks.
void ExchangeTest::spreadsheetCsvImports()
{
    TestDatabase db;
    db.addGroup(7, QStringLiteral("خانواده"));
    const QString file = db.folder() + QStringLiteral("/sheet.csv");
    // The file opens with the UTF-8 byte order mark, and its header names columns in mixed case
    // and in an order unlike the table's. The rows hold a quoted name with a comma and doubled
    // quotes, a quoted Ad1 spanning CRLF, a group not yet stored, an all-empty row, a blank line,
    // and a code in a Persian digit.
    writeFile(file, "\xEF\xBB\xBF"
                    "NAME,groupname,mobil,Ad1,code\r\n"
                    "\"Smith, \"\"Jo\"\"\",خانواده,0912,\"first\r\nsecond\",\r\n"
                    "رضا,دوستان,,,\r\n"
                    ",,,,\r\n"
                    "\r\n"
                    "Mina,other,,,۷\r\n");
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::Csv);
    // Three contacts come from the three rows that have a name. Two groups are made: the group the
    // second row names, and "other".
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
    // Three groups: the first new name, the new name whose code 20 is free, and the fallback group
    // for the card naming none. The second card with the first new name reuses its group.
    QCOMPARE(summary.groupsCreated, 3);
    QCOMPARE(summary.filedUnderFallback, 1);
    // A new group without a usable code takes one above the highest so far: 9 + 1 = 10. The group
    // whose card code 20 is free keeps it, and the fallback group then takes 20 + 1 = 21. Code 55
    // names no group, so the name decides, and code 4 paired with another group's name yields to
    // that name.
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
    // fallbackGroup names the group for cards without one. It already exists by name here, so the
    // contact goes to code 9 and nothing is created.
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
    // The stored numbers use Persian and Arabic-Indic digits with separators. The first card gives
    // the same numbers in ASCII digits with other spacing, and it is skipped.
    db.addContact(1, QStringLiteral("علی"),
                  {QStringLiteral("۰۲۱-۸۸۷۷"), QString(), QString(), QStringLiteral("٠٩١٢ ١٢٣")});
    const QString file = db.folder() + QStringLiteral("/again.vcf");
    writeFile(file, "BEGIN:VCARD\nFN:علی\nTEL;TYPE=HOME:02188 77\nTEL;TYPE=CELL:0912123\nCATEGORIES:دوستان\n"
                    "END:VCARD\n"
                    "BEGIN:VCARD\nFN:علی\nTEL;TYPE=CELL:0912 999\nCATEGORIES:دوستان\nEND:VCARD\n"
                    "BEGIN:VCARD\nFN:علی\nTEL;TYPE=CELL:0912 999\nCATEGORIES:دوستان\nEND:VCARD\n");
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    // Only the second card is added, since its mobile is new. The third repeats it and is also
    // skipped, so duplicates are found within the file as well, for a total of two.
    QCOMPARE(summary.contactsAdded, 1);
    QCOMPARE(summary.duplicatesSkipped, 2);
    QVERIFY(summary.lines().join(u'\n').contains(QStringLiteral("2 contacts skipped")));
}

void ExchangeTest::duplicatesAsAReaderSeesThem_data()
{
    // One contact is stored in «دوستان» (code 1); «همکاران» (code 2) is empty.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("prefix");
    // The card coming back: its FN, and its lines from there to END.
    QTest::addColumn<QString>("cardName");
    QTest::addColumn<QString>("card");
    // The groups of the contacts afterwards, in Row order: one more when the card was added.
    QTest::addColumn<QStringList>("groups");

    // skipped expects the single stored row and added expects a second one. The test reads which
    // case applies from the size of the list.
    const QString friends = QStringLiteral("دوستان");
    const QStringList skipped{friends};
    const QStringList added{friends, friends};
    const QString ali = QStringLiteral("علی رضایی");
    const QString mobile = QStringLiteral("09123456789");
    const QString cellCard = QStringLiteral("TEL;TYPE=CELL:09123456789\nCATEGORIES:دوستان\n");
    const QString inFriends = QStringLiteral("CATEGORIES:دوستان\n");
    // The stored home 4746454 with prefix 084 matches the card number 0844746454, the prefix
    // joined in front.
    QTest::newRow("prefix applied as the export writes it")
        << ali << QStringLiteral("4746454") << QString() << QStringLiteral("084") << ali
        << QStringLiteral("TEL;TYPE=HOME:0844746454\n") + inFriends << skipped;
    // The prefix lacks its leading zero and is in Persian digits. (084) 474-6454 still matches
    // once the digits are compared and the punctuation ignored.
    QTest::newRow("prefix without its 0, Persian digits")
        << ali << QStringLiteral("۴۷۴ ۶۴۵۴") << QString() << QStringLiteral("۸۴") << ali
        << QStringLiteral("TEL;TYPE=HOME:(084) 474-6454\n") + inFriends << skipped;
    // +98 21 stands for 021, so the card equals the prefix 021 followed by 88776655.
    QTest::newRow("+98 with the prefix")
        << ali << QStringLiteral("88776655") << QString() << QStringLiteral("021") << ali
        << QStringLiteral("TEL;TYPE=HOME:+98 21 8877 6655\n") + inFriends << skipped;
    QTest::newRow("+98 mobile") << ali << QString() << QStringLiteral("0912 345 6789")
                                << QStringLiteral("021") << ali
                                << QStringLiteral("TEL;TYPE=CELL:+98-912-345-6789\n") + inFriends << skipped;
    // 0098 is read like +98, and the stored Arabic-Indic digits compare as 09123456789.
    QTest::newRow("0098 mobile, Arabic-Indic digits")
        << ali << QString() << QStringLiteral("٠٩١٢٣٤٥٦٧٨٩") << QString() << ali
        << QStringLiteral("TEL;TYPE=CELL:0098 912 345 6789\n") + inFriends << skipped;
    // +44 and 0044 are the same international prefix.
    QTest::newRow("+ abroad as 00") << ali << QString() << QStringLiteral("0044 20 7946 0958") << QString()
                                    << ali << QStringLiteral("TEL;TYPE=CELL:+44 20 7946 0958\n") + inFriends
                                    << skipped;
    QTest::newRow("Arabic yeh and kaf")
        << QStringLiteral("علی رضایی کیانی") << QString() << mobile << QString()
        << QStringLiteral("علي رضايي كياني") << cellCard << skipped;
    QTest::newRow("blank for non-joiner")
        << QStringLiteral("مریم احمدی‌نژاد") << QString() << mobile << QString()
        << QStringLiteral("مریم احمدی نژاد") << cellCard << skipped;
    // A card naming no group still counts as the stored contact.
    QTest::newRow("card naming no group") << ali << QString() << mobile << QString() << ali
                                          << QStringLiteral("TEL;TYPE=CELL:09123456789\n") << skipped;
    // The same name and number in another existing group is a new contact, added to that empty
    // group.
    QTest::newRow("another group") << ali << QString() << mobile << QString() << ali
                                   << QStringLiteral("TEL;TYPE=CELL:09123456789\nCATEGORIES:همکاران\n")
                                   << QStringList{friends, QStringLiteral("همکاران")};
    QTest::newRow("a group new to the database")
        << ali << QString() << mobile << QString() << ali
        << QStringLiteral("TEL;TYPE=CELL:09123456789\nCATEGORIES:همسایگان\n")
        << QStringList{friends, QStringLiteral("همسایگان")};
    // 021 joined with 4746454 is not the stored 084 number, so the card is added.
    QTest::newRow("another prefix") << ali << QStringLiteral("4746454") << QString() << QStringLiteral("084")
                                    << ali << QStringLiteral("TEL;TYPE=HOME:0214746454\n") + inFriends
                                    << added;
    // The prefix does not join the stored mobile, so 0219123456789 matches nothing and is added.
    QTest::newRow("the prefix is not the mobile's")
        << ali << QString() << QStringLiteral("9123456789") << QStringLiteral("021") << ali
        << QStringLiteral("TEL;TYPE=CELL:0219123456789\n") + inFriends << added;
    // Without a plus, 98 is read as ordinary digits rather than the country code.
    QTest::newRow("98 without + is not the country")
        << ali << QString() << mobile << QString() << ali
        << QStringLiteral("TEL;TYPE=CELL:989123456789\n") + inFriends << added;
    QTest::newRow("another mobile") << ali << QString() << mobile << QString() << ali
                                    << QStringLiteral("TEL;TYPE=CELL:09123456780\n") + inFriends << added;
    // A match must be in the same column: the stored mobile given as a home number is added.
    QTest::newRow("the number in another column")
        << ali << QString() << mobile << QString() << ali
        << QStringLiteral("TEL;TYPE=HOME:09123456789\n") + inFriends << added;
    QTest::newRow("another name") << ali << QString() << mobile << QString() << QStringLiteral("علی رضوی")
                                  << cellCard << added;
    QTest::newRow("names differing by more than a blank")
        << QStringLiteral("مریم احمدی‌نژاد") << QString() << mobile << QString()
        << QStringLiteral("مریم احمدی نژادی") << cellCard << added;
}

// A card coming back is the stored contact when a reader would say so: numbers
// as dialled, names as the search matches them, in the same group.
void ExchangeTest::duplicatesAsAReaderSeesThem()
{
    QFETCH(QString, name);
    QFETCH(QString, home);
    QFETCH(QString, mobile);
    QFETCH(QString, prefix);
    QFETCH(QString, cardName);
    QFETCH(QString, card);
    QFETCH(QStringList, groups);
    TestDatabase db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addGroup(2, QStringLiteral("همکاران"));
    // The list fills Home first, Mobil fourth and Pish, the prefix column, seventh.
    db.addContact(1, name, {home, QString(), QString(), mobile, QString(), QString(), prefix});
    const QString file = db.folder() + QStringLiteral("/back.vcf");
    // arg places the FN and then the card's lines, which end with their own newline, before END.
    writeFile(
        file,
        (QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:%1\n%2END:VCARD\n").arg(cardName, card)).toUtf8());

    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    // groups has two entries only when the card was added.
    const bool added = groups.size() == 2;
    QCOMPARE(summary.contactsAdded, added ? 1 : 0);
    QCOMPARE(summary.duplicatesSkipped, added ? 0 : 1);
    QCOMPARE(
        db.rows(QStringLiteral("SELECT g.Name FROM Phone p JOIN Grp g ON g.Code = p.Code ORDER BY p.Row")),
        groups);
}

// Exported, read by a phone that keeps none of our own properties, and imported
// again: nothing is added, and a person filed in two groups keeps both.
void ExchangeTest::roundTripThroughAPhoneAddsNothing()
{
    TestDatabase db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addGroup(2, QStringLiteral("همکاران"));
    // Home 4746454 with prefix 084, a number in Persian digits as Company, a mobile and a city.
    // The same person is then filed in both groups.
    const QStringList numbers{QStringLiteral("4746454"),
                              QStringLiteral("۲۲۳۳-۴۴۵۵"),
                              QString(),
                              QStringLiteral("0912 345 6789"),
                              QStringLiteral("اهواز"),
                              QString(),
                              QStringLiteral("084")};
    db.addContact(1, QStringLiteral("علی رضایی"), numbers);
    db.addContact(2, QStringLiteral("علی رضایی"), numbers);
    db.addContact(2, QStringLiteral("مریم احمدی‌نژاد"),
                  {QString(), QString(), QString(), QStringLiteral("۰۹۳۵۱۱۱۲۲۳۳")});
    const QString file = db.folder() + QStringLiteral("/out.vcf");
    QCOMPARE(ContactExchange::exportFile(db.path(), file, ContactExchange::Format::VCard), 3);
    QStringList kept;
    // Every line starting with X- is removed, and the program's own properties go with it.
    // Splitting on CRLF keeps each fold continuation as a line of its own.
    for (const QString& line : QString::fromUtf8(readFile(file)).split(QStringLiteral("\r\n")))
        if (!line.startsWith(QStringLiteral("X-")))
            kept << line;
    writeFile(file, kept.join(QStringLiteral("\r\n")).toUtf8());

    // Into the same database: nothing new. Into one holding only the first
    // group: the second membership comes back, filed where it was.
    const ContactExchange::Summary again =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    QCOMPARE(again.contactsAdded, 0);
    // All three cards match, including both memberships of the first person.
    QCOMPARE(again.duplicatesSkipped, 3);
    // With the second group's rows gone, only the first person's group-1 card still matches. The
    // two cards filed in group 2 are added again under code 2.
    db.exec(QStringLiteral("DELETE FROM Phone WHERE Code = 2"));
    const ContactExchange::Summary missing =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::VCard);
    QCOMPARE(missing.contactsAdded, 2);
    QCOMPARE(missing.duplicatesSkipped, 1);
    QCOMPARE(db.rows(QStringLiteral("SELECT p.Code, p.Name FROM Phone p ORDER BY p.Row")),
             (QStringList{QStringLiteral("1|علی رضایی"), QStringLiteral("2|علی رضایی"),
                          QStringLiteral("2|مریم احمدی‌نژاد")}));
}

// The numbers the export joins with their prefix, or writes as typed, match the stored
// contacts once the program's own properties are gone.
void ExchangeTest::strippedExportAddsNothing()
{
    TestDatabase db;
    db.addGroup(1, QStringLiteral("همکاران"));
    // The home number is stored without its prefix 084, and Company holds two numbers joined by a
    // dash. The second contact's prefix uses Persian digits.
    db.addContact(1, QStringLiteral("دکتر حسین محمدی"),
                  {QStringLiteral("4746454"), QStringLiteral("22334455 - 22334466"), QString(),
                   QStringLiteral("09121234567"), QStringLiteral("ایلام"), QStringLiteral("سیمان"),
                   QStringLiteral("084"), QString(), QStringLiteral("کوچه ۱۲"), QStringLiteral("پلاک ۳۴")});
    db.addContact(1, QStringLiteral("مریم احمدی"),
                  {QStringLiteral("88776600"), QString(), QString(), QString(), QString(), QString(),
                   QStringLiteral("۰۲۱")});
    const QString file = db.folder() + QStringLiteral("/out.vcf");
    ContactExchange::exportFile(db.path(), file, ContactExchange::Format::VCard);
    QByteArray stripped;
    // Lines are split on LF and so keep their CR. Empty pieces are dropped and every other line is
    // rewritten ending in LF.
    for (const QByteArray& line : readFile(file).split('\n'))
        if (!line.startsWith("X-PHONEBOOK-") && !line.isEmpty())
            stripped += line + '\n';
    const QString back = db.folder() + QStringLiteral("/back.vcf");
    writeFile(back, stripped);
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), back, ContactExchange::Format::VCard);
    QCOMPARE(summary.contactsAdded, 0);
    QCOMPARE(summary.duplicatesSkipped, 2);
}

// A card or row with neither a name nor a number (an e-mail address alone, a note
// alone) is no contact: it is counted, and the rest of the file is stored.
void ExchangeTest::contactsWithoutNameOrNumberAreSkipped()
{
    TestDatabase db;
    const QString cards = db.folder() + QStringLiteral("/phone.vcf");
    // The first three cards have neither a name nor a number: an empty FN with only e-mail, a note
    // whose number is just a dash, and a blank FN with an organisation. A lone pager number counts
    // as a number and lands in Mobil, and a lone name counts too.
    writeFile(cards, "BEGIN:VCARD\nVERSION:3.0\nFN:\nEMAIL:someone@example.org\nEND:VCARD\n"
                     "BEGIN:VCARD\nVERSION:3.0\nNOTE:call back\nTEL;TYPE=HOME:-\nEND:VCARD\n"
                     "BEGIN:VCARD\nVERSION:3.0\nFN: \nORG:شرکت نمونه\nEND:VCARD\n"
                     "BEGIN:VCARD\nVERSION:3.0\nTEL;TYPE=PAGER:۰۹۹۹\nEND:VCARD\n"
                     "BEGIN:VCARD\nVERSION:3.0\nFN:سارا\nEND:VCARD\n");
    const ContactExchange::Summary fromCards =
        ContactExchange::importFile(db.path(), cards, ContactExchange::Format::VCard);
    QCOMPARE(fromCards.contactsAdded, 2);
    QCOMPARE(fromCards.withoutNameOrNumber, 3);
    QCOMPARE(db.rows(QStringLiteral("SELECT Name, Mobil FROM Phone ORDER BY Row")),
             (QStringList{QStringLiteral("|۰۹۹۹"), QStringLiteral("سارا|")}));

    const QString rows = db.folder() + QStringLiteral("/sheet.csv");
    // Both data rows carry only an e-mail address, so neither is a contact.
    writeFile(rows, "Name,Mobil,E-mail Address\r\n,,a@example.org\r\n,,b@example.org\r\n");
    const ContactExchange::Summary fromRows =
        ContactExchange::importFile(db.path(), rows, ContactExchange::Format::Csv);
    QCOMPARE(fromRows.contactsAdded, 0);
    QCOMPARE(fromRows.withoutNameOrNumber, 2);
    QVERIFY(fromRows.lines().contains(
        QStringLiteral("2 contacts skipped: they have neither a name nor a number.")));
    // setPersian switches the summary's wording and digits for the whole program. It is turned
    // back off right after reading the lines, so the checks and later tests see English lines.
    UserText::setPersian(true);
    const QStringList window = fromRows.lines();
    UserText::setPersian(false);
    QVERIFY2(
        window.contains(QStringLiteral(
            "۲ مخاطب کنار گذاشته شد: نه نامی دارند و نه شماره‌ای.")),
        qPrintable(window.join(u'\n')));
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("2")});
}

// Values without a column of their own go into an empty one where they fit;
// the rest is counted as dropped, kind by kind.
void ExchangeTest::extrasArePlacedOrReported()
{
    TestDatabase db;
    using Kind = ContactRecord::Extra::Kind;
    // store() takes parsed records directly, with no file. texts maps column names to values, and
    // extras hold values with no column of their own, each with its kind and source property.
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
    // busy copies full but already fills Factory. Its other name keeps it from being a duplicate.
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
    // With Home and Mobil taken, CELL goes to Company and PAGER to Fax, and OTHER finds no free
    // number column. ORG fills Factory only where it is empty, so it is placed once and dropped
    // once, while EMAIL is dropped for both records. Keys read "property -> Column".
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
    // The first CELL number takes Mobil and the second a free column, Company. The card names no
    // group, so it goes to the fallback group.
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
    // An empty vCard file and a CSV holding only a header each throw instead of returning a
    // summary of zero.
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
    // Neither header names a name or a number column, and the fault is reported at the header
    // line.
    QTest::newRow("CSV with no name or number column")
        << csv << QByteArray("Telefon,Handy\na,b\n") << QStringList{QStringLiteral("line 1:")};
}

void ExchangeTest::malformedFilesAddNothing()
{
    QFETCH(int, format);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expectedLines);
    TestDatabase db;
    // One stored group lets the last check show that no group was made, even for a good record
    // before the fault.
    db.addGroup(1, QStringLiteral("existing"));
    const QString file = db.folder() + QStringLiteral("/bad.in");
    writeFile(file, content);
    const QString failure = importFailure(db, file, ContactExchange::Format(format));
    QVERIFY2(failure.contains(QStringLiteral("nothing was added")), qPrintable(failure));
    for (const QString& line : expectedLines)
        QVERIFY2(failure.contains(line), qPrintable(failure));
    // There is one line reference per expected problem, so a fault is neither missed nor reported
    // twice.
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
    // An empty folder throws as well, rather than returning an empty summary.
    QVERIFY(importFailure(db, empty, ContactExchange::Format::VCard)
                .contains(QStringLiteral("holds no contacts")));
}

void ExchangeTest::bigFilesGoBothWays_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("rejected"); // a record whose problem is on its line `rejectedAt`
    QTest::addColumn<int>("rejectedAt");
    QTest::addColumn<bool>("lineBreaks"); // whether the long address keeps its line breaks
    // The CSV row is rejected for its field count on its first line. The vCard and LDIF records
    // hold a group code that is not a number on their third line.
    QTest::newRow("CSV") << int(ContactExchange::Format::Csv)
                         << QByteArray("bad,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\r\n") << 1 << true;
    QTest::newRow("vCard") << int(ContactExchange::Format::VCard)
                           << QByteArray(
                                  "BEGIN:VCARD\r\nFN:bad\r\nX-PHONEBOOK-GROUP-CODE:abc\r\nEND:VCARD\r\n")
                           << 3 << true;
    // LDIF joins the address lines into one value, which comes back split into Ad1 to Ad3.
    QTest::newRow("LDIF") << int(ContactExchange::Format::Ldif)
                          << QByteArray("dn: cn=bad\ncn: bad\nphonebookGroupCode: x\n") << 3 << false;
}

// Files larger than any piece the readers and writers hold: more contacts than a
// server hands over at once, and one record (a long address) that runs across
// pieces. Exported, read back whole; duplicates found against the store and
// within the file; a rejected record at the very end leaves the store as it was.
void ExchangeTest::bigFilesGoBothWays()
{
    QFETCH(int, format);
    QFETCH(QByteArray, rejected);
    QFETCH(int, rejectedAt);
    QFETCH(bool, lineBreaks);
    const auto exchangeFormat = ContactExchange::Format(format);
    constexpr int Contacts = 6000;
    TestDatabase db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addGroup(2, QStringLiteral("همکاران"));
    // A recursive query inserts the 6000 contacts at once, alternating between codes 1 and 2
    // through 1 + i % 2, with names and mobiles numbered by i. For example, i = 1 gives code 2 and
    // mobile 09121.
    db.exec(
        QStringLiteral("INSERT INTO Phone (Code, Name, Mobil, City) WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                       "ALL SELECT i + 1 FROM n WHERE i < %1) SELECT 1 + i % 2, 'مخاطب ' || i, '0912' || i, "
                       "'تهران' FROM n")
            .arg(Contacts));
    // 30000 copies of a line of about fifty characters make an address far larger than any piece
    // held at once. For LDIF, blanks replace the breaks.
    const QStringList lines(30000, QStringLiteral("خیابان آزادی، کوچه ۱۲، پلاک ۳۴، طبقه دوم، واحد پنج"));
    const QString longAddress = lines.join(lineBreaks ? u'\n' : u' ');
    db.addContact(2, QStringLiteral("نشانی بلند"),
                  {QString(), QString(), QString(), QStringLiteral("09120000000"), QString(), QString(),
                   QString(), QString(), longAddress});
    const QStringList stored = contactsOf(db);
    const QString file = db.folder() + QStringLiteral("/contacts.out");
    // 6000 generated contacts plus the one with the long address.
    QCOMPARE(ContactExchange::exportFile(db.path(), file, exchangeFormat), Contacts + 1);
    const QByteArray exported = readFile(file);
    QVERIFY(exported.size() > 2 * 1024 * 1024);

    // Importing back into the same store skips all 6001 records.
    const ContactExchange::Summary again = ContactExchange::importFile(db.path(), file, exchangeFormat);
    QCOMPARE(again.contactsAdded, 0);
    QCOMPARE(again.duplicatesSkipped, Contacts + 1);

    // Every record twice: the second of each is one the file gave before.
    const QString twice = db.folder() + QStringLiteral("/twice.out");
    // For CSV, the second copy leaves out the header, which is the bytes up to and including the
    // first newline. The other formats are repeated whole.
    const qsizetype header = exchangeFormat == ContactExchange::Format::Csv ? exported.indexOf('\n') + 1 : 0;
    writeFile(twice, exported + exported.mid(header));
    db.exec(QStringLiteral("DELETE FROM Phone"));
    // With the store emptied, the first copy adds all 6001 records and the second copy's records
    // are skipped as repeats within the file.
    const ContactExchange::Summary doubled = ContactExchange::importFile(db.path(), twice, exchangeFormat);
    QCOMPARE(doubled.contactsAdded, Contacts + 1);
    QCOMPARE(doubled.duplicatesSkipped, Contacts + 1);
    QCOMPARE(contactsOf(db), stored);

    const QString spoilt = db.folder() + QStringLiteral("/spoilt.out");
    writeFile(spoilt, exported + rejected);
    const QString failure = importFailure(db, spoilt, exchangeFormat);
    // Every newline in the export counts as one line, so a fault on the appended record's third
    // line is reported at the export's newline count + 3.
    const QString lineOfFault = QStringLiteral("line %1:").arg(exported.count('\n') + rejectedAt);
    QVERIFY2(failure.contains(lineOfFault), qPrintable(lineOfFault + u' ' + failure.left(300)));
    // Only one line is reported, so the long export itself reads without fault.
    QCOMPARE(failure.count(QRegularExpression(QStringLiteral("line \\d+:"))), 1);
    // The store still holds what the doubled import left, which equals the original contacts, and
    // still has its two groups.
    QCOMPARE(contactsOf(db), stored);
    QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Grp")), QStringList{QStringLiteral("2")});
}

void ExchangeTest::encodingShownPastTheFirstPiece_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("lastName"); // empty when the file is refused
    QTest::addColumn<QString>("found");    // the encoding in the summary, or the line of the fault
    // More than the megabyte a reader holds at once, all of it ASCII.
    QByteArray ascii;
    // 80000 rows of at least 17 bytes each come to over a megabyte before the first non-ASCII
    // byte.
    for (int i = 0; i < 80000; ++i)
        ascii += "Contact " + QByteArray::number(i) + ",0912" + QByteArray::number(i) + "\r\n";
    // The Arabic-letter spelling encoded in windows-1256. lastName is the Persian spelling, so the
    // import must store it with the Persian yeh.
    const QByteArray arabicYeh = QStringEncoder("windows-1256")(QStringLiteral("علي"));
    QTest::newRow("windows-1256 after a long ASCII start")
        << QByteArray("Name,Mobil\r\n" + ascii + arabicYeh + ",0935\r\n") << QStringLiteral("علی")
        << QStringLiteral("Encoding: windows-1256.");
    QTest::newRow("UTF-8 after a long ASCII start")
        << QByteArray("Name,Mobil\r\n" + ascii + QStringLiteral("علی").toUtf8() + ",0935\r\n")
        << QStringLiteral("علی") << QStringLiteral("Encoding: UTF-8.");
    // The encoding shows early; a byte that does not fit comes megabytes later.
    QTest::newRow("a stray byte long after UTF-8 showed")
        << QByteArray("Name,Mobil\r\n" + QStringLiteral("علی").toUtf8() + ",0935\r\n" + ascii + ascii +
                      "bad\xFF,0\r\n")
        << QString() << QStringLiteral("line %1:").arg(2 + 2 * 80000 + 1);
}

// The encoding is found from a bounded part of the file: past an ASCII start
// as long as any piece, and a later byte that does not fit still refuses it.
void ExchangeTest::encodingShownPastTheFirstPiece()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, lastName);
    QFETCH(QString, found);
    TestDatabase db;
    const QString file = db.folder() + QStringLiteral("/late.csv");
    writeFile(file, content);
    // An empty lastName marks the row whose file is refused.
    if (lastName.isEmpty()) {
        const QString failure = importFailure(db, file, ContactExchange::Format::Csv);
        // The message must join the line reference to its reason.
        QVERIFY2(failure.contains(found + QStringLiteral(" a byte that is not UTF-8")), qPrintable(failure));
        QCOMPARE(db.rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{QStringLiteral("0")});
        return;
    }
    const ContactExchange::Summary summary =
        ContactExchange::importFile(db.path(), file, ContactExchange::Format::Csv);
    QVERIFY2(summary.lines().contains(found), qPrintable(summary.lines().join(u'\n')));
    // The 80000 ASCII rows plus the final one.
    QCOMPARE(summary.contactsAdded, 80001);
    QCOMPARE(db.rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Row DESC LIMIT 1")),
             QStringList{lastName});
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI. The moc include
// supplies the meta-object code for this Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(ExchangeTest)
#include "tst_exchange.moc"
