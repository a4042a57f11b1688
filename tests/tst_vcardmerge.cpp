/*
 * Tests VCardMerge, which reads a phone's contact card into the directory's ContactRecord columns
 * (fields) and writes changed columns back into that card (merged) while leaving the rest of it as
 * it was. Most cases read a card, alter some of the record's texts, groupName or groupCode, merge
 * at the fixed Revised time, and read the merged card back to compare columns with columnsOf. The
 * helpers in the anonymous namespace unfold cards into content lines, so checks can look for whole
 * properties whatever the folding and line ends. phoneCards and namesAddedFor tell the generated
 * merge rows which lines a change may rewrite and which properties it may add. Every other line
 * must survive byte for byte and in its order.
 */
#include "exchange/VCardFormat.h"
#include "exchange/VCardMerge.h"
#include "store/DatabaseError.h"

#include <QtTest>

namespace {

// Reads a test card from the FIXTURES folder set at build time. A file that cannot be opened gives
// an empty array rather than failing here, and an empty card is what the empty row of notOneCard
// expects VCardMerge to reject.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The content lines of a card, unfolded: continuation lines joined, line ends of any kind.
QByteArrayList contentLines(QByteArray card)
{
    // CRLF becomes LF first, so the next replace also finds folds written with CRLF: "FN:ab\r\n c"
    // becomes "FN:ab\n c" and then "FN:abc".
    card.replace("\r\n", "\n");
    // Only the line end and the single space after it are dropped. A continuation indented with a
    // tab stays a line of its own.
    card.replace("\n ", "");
    QByteArrayList lines = card.split('\n');
    // Drops the empty pieces left by blank lines and by the final line end.
    lines.removeAll(QByteArray());
    return lines;
}

// The property's name without its group, upper-cased: "item1.X-ABLabel:..." gives "X-ABLABEL".
QByteArray propertyName(const QByteArray& line)
{
    // Parameters are cut at the first ';' before the ':', so "item1.TEL;type=pref:0912" gives
    // "ITEM1.TEL" here, and "TEL" once the group is dropped below.
    QByteArray name = line.left(line.indexOf(':')).split(';').constFirst().toUpper();
    return name.mid(name.lastIndexOf('.') + 1);
}

// Returns the first unfolded content line with the given start, or an empty array when none has
// it. Tests use the empty result to prove that a property is absent.
QByteArray lineStarting(const QByteArray& card, const QByteArray& start)
{
    for (const QByteArray& line : contentLines(card))
        if (line.startsWith(start))
            return line;
    return {};
}

// The columns, group and group code of a record as "Column=text" lines, to compare at once.
QStringList columnsOf(const ContactRecord& record)
{
    // Lists each non-empty text column in the order textColumns gives, so QCOMPARE on two lists
    // shows which column differs. An empty text and a missing one both leave no entry, so they
    // compare equal.
    QStringList columns;
    for (const QString& column : ContactRecord::textColumns())
        if (!record.text(column).isEmpty())
            columns << column + u'=' + record.text(column);
    if (!record.groupName.isEmpty())
        columns << QStringLiteral("group=") + record.groupName;
    // groupCode is optional, and only a set code appears: a code of 7 gives "code=7".
    if (record.groupCode)
        columns << QStringLiteral("code=%1").arg(*record.groupCode);
    return columns;
}

// Lists the values of the record's extras of kind Telephone, in the record's order. These are the
// numbers fields kept aside because no column took them.
QStringList telephoneExtras(const ContactRecord& record)
{
    QStringList numbers;
    for (const ContactRecord::Extra& extra : record.extras)
        if (extra.kind == ContactRecord::Extra::Kind::Telephone)
            numbers << extra.value;
    return numbers;
}

// Noon in Tehran, 09:00 UTC.
const QDateTime Revised(QDate(2026, 12, 13), QTime(12, 30), QTimeZone(3 * 3600 + 1800));

// The new value each column takes in the cases below.
const QList<std::pair<QString, QString>> NewValues{
    {QStringLiteral("Name"), QStringLiteral("نام تازهٔ مخاطب")},
    {QStringLiteral("Home"), QStringLiteral("۲۲۳۳۴۴۵۵")},
    {QStringLiteral("Company"), QStringLiteral("021 1111 2222")},
    {QStringLiteral("Fax"), QStringLiteral("021-5555 6666")},
    {QStringLiteral("Mobil"), QStringLiteral("+98-919-888-7766")},
    {QStringLiteral("City"), QStringLiteral("اصفهان")},
    {QStringLiteral("Factory"), QStringLiteral("کارخانهٔ ستاره")},
    {QStringLiteral("Pish"), QStringLiteral("031")},
    {QStringLiteral("Postcod"), QStringLiteral("۸۱۷۴۶-۷۳۴۴۱")},
    {QStringLiteral("Ad1"), QStringLiteral("خیابان چهارباغ")},
    {QStringLiteral("Ad2"), QStringLiteral("کوچهٔ ۷")},
    {QStringLiteral("Ad3"), QStringLiteral("ساختمان نور")}};
// The group name used by the group-changing rows and by the bare card.
const QString NewGroup = QStringLiteral("خانواده");

// Where a phone's card holds each of the directory's columns: the starts of the
// lines a change of that column may rewrite or remove.
struct PhoneCard
{
    // Fixture file name, read through fixture.
    QString file;
    // Each start is matched with startsWith against unfolded content lines, so matching is
    // case-sensitive. A start may stop before the parameters end, as the ios "TEL;type=CELL" does,
    // to cover a cell line whatever parameters follow.
    QHash<QString, QStringList> linesOf; // by column, "group" for the group
};

// Builds the map for each of the three phone cards. A column a card has no line for, such as Fax
// on the android card or Company on the ios one, maps to no line.
QList<PhoneCard> phoneCards()
{
    const QStringList name{QStringLiteral("FN:"), QStringLiteral("N:")};
    const QStringList group{QStringLiteral("CATEGORIES:")};
    const QStringList org{QStringLiteral("ORG:")};
    PhoneCard android{QStringLiteral("phone-android.vcf"),
                      {{QStringLiteral("Name"), name},
                       {QStringLiteral("Mobil"), {QStringLiteral("TEL;TYPE=cell:")}},
                       {QStringLiteral("Home"), {QStringLiteral("TEL;TYPE=home:")}},
                       {QStringLiteral("Company"), {QStringLiteral("TEL;TYPE=work:")}},
                       {QStringLiteral("address"), {QStringLiteral("ADR;")}},
                       {QStringLiteral("Factory"), org},
                       {QStringLiteral("group"), group}}};
    PhoneCard ios{
        QStringLiteral("phone-ios.vcf"),
        {{QStringLiteral("Name"), name},
         {QStringLiteral("Mobil"), {QStringLiteral("TEL;type=CELL")}},
         {QStringLiteral("Home"), {QStringLiteral("TEL;type=HOME")}},
         {QStringLiteral("Fax"), {QStringLiteral("item1.TEL:"), QStringLiteral("item1.X-ABLabel:")}},
         {QStringLiteral("address"), {QStringLiteral("item5.ADR;")}},
         {QStringLiteral("Factory"), org},
         {QStringLiteral("group"), group}}};
    PhoneCard version4{QStringLiteral("phone-v4.vcf"),
                       {{QStringLiteral("Name"), name},
                        {QStringLiteral("Mobil"), {QStringLiteral("TEL;VALUE=uri;TYPE=cell:")}},
                        {QStringLiteral("Home"), {QStringLiteral("TEL;TYPE=home:")}},
                        {QStringLiteral("Company"), {QStringLiteral("TEL;VALUE=uri;TYPE=\"work")}},
                        {QStringLiteral("address"), {QStringLiteral("ADR;")}},
                        {QStringLiteral("Factory"), org},
                        {QStringLiteral("group"), group}}};
    // All address columns live in one ADR property, so each takes the card's "address" starts. The
    // "address" key is no column and is only read here.
    for (PhoneCard* card : {&android, &ios, &version4}) {
        for (const QString& column : {QStringLiteral("City"), QStringLiteral("Postcod"),
                                      QStringLiteral("Ad1"), QStringLiteral("Ad2"), QStringLiteral("Ad3")})
            card->linesOf[column] = card->linesOf.value(QStringLiteral("address"));
        // A new dialling prefix is written in front of every landline number.
        for (const QString& column :
             {QStringLiteral("Home"), QStringLiteral("Company"), QStringLiteral("Fax")})
            card->linesOf[QStringLiteral("Pish")] += card->linesOf.value(column);
    }
    return {android, ios, version4};
}

// The property names a change of a column may add.
QByteArrayList namesAddedFor(const QString& column)
{
    // A column missing from this table gets an empty list from value(), so no property may be
    // added for it.
    static const QHash<QString, QByteArrayList> names{
        {QStringLiteral("Name"), {"FN", "N"}},     {QStringLiteral("Factory"), {"ORG"}},
        {QStringLiteral("group"), {"CATEGORIES"}}, {QStringLiteral("Home"), {"TEL"}},
        {QStringLiteral("Company"), {"TEL"}},      {QStringLiteral("Fax"), {"TEL"}},
        {QStringLiteral("Mobil"), {"TEL"}},        {QStringLiteral("Pish"), {"TEL"}},
        {QStringLiteral("City"), {"ADR"}},         {QStringLiteral("Postcod"), {"ADR"}},
        {QStringLiteral("Ad1"), {"ADR"}},          {QStringLiteral("Ad2"), {"ADR"}},
        {QStringLiteral("Ad3"), {"ADR"}}};
    return names.value(column);
}

// The card's folded photo, as its physical lines were.
QByteArray rawPhoto(const QByteArray& card)
{
    // Starts just after the line end before PHOTO, so a PHOTO on the card's very first line is not
    // found. The loop then steps over each following physical line that begins with a space, which
    // marks a fold continuation.
    const qsizetype start = card.indexOf("\nPHOTO") + 1;
    qsizetype end = card.indexOf('\n', start);
    while (end >= 0 && card.mid(end + 1, 1) == " ")
        end = card.indexOf('\n', end + 1);
    // The result stops before the line end of the photo's last physical line and keeps the inner
    // line ends and fold spaces, so it can be searched for verbatim in a merged card.
    return card.mid(start, end - start);
}

} // namespace

// Qt Test case. Each private slot is a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the suffix.
class VCardMergeTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldsOfPhoneCards_data();
    void fieldsOfPhoneCards();
    void mergedKeepsTheRest_data();
    void mergedKeepsTheRest();
    void appleLabelledNumbers();
    void sameNumberTwice_data();
    void sameNumberTwice();
    void emptiedNumberBesideAnother();
    void numbersInVersion4();
    void typedNumbersAndPrefix();
    void organisationUnitsAndAddressParts();
    void categoriesBesideSystemLabels();
    void bareCardGetsEveryColumn_data();
    void bareCardGetsEveryColumn();
    void phoneEditsOverOwnProperties_data();
    void phoneEditsOverOwnProperties();
    void lineEndsAndFolding();
    void notOneCard_data();
    void notOneCard();
};

// Each row names a phone card and what fields must read from it: the non-empty columns in
// columnsOf form, and the telephone extras in card order.
void VCardMergeTest::fieldsOfPhoneCards_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("asideNumbers");
    // A pager and a number of a label no column has stay aside; no free column takes them.
    QTest::newRow("android") << QStringLiteral("phone-android.vcf")
                             << QStringList{QStringLiteral("Name=مریم کریمی"),
                                            QStringLiteral("Home=021-44556677"),
                                            QStringLiteral("Company=021-88776655"),
                                            QStringLiteral("Mobil=۰۹۱۲ ۳۴۵ ۶۷۸۹"),
                                            QStringLiteral("City=تهران"),
                                            QStringLiteral("Factory=شرکت نمونه"),
                                            QStringLiteral("Postcod=۱۹۶۷۸-۳۴۵۶۷"),
                                            QStringLiteral("Ad1=خیابان ولیعصر، کوچهٔ بهار، پلاک ۱۲"),
                                            QStringLiteral("group=دوستان")}
                             << QStringList{QStringLiteral("0935-111-2233"), QStringLiteral("0936-444-5566")};
    // Apple's HomeFAX label makes a fax number; the ORG's empty second unit is nothing.
    QTest::newRow("ios")
        << QStringLiteral("phone-ios.vcf")
        << QStringList{QStringLiteral("Name=علی رضایی"),    QStringLiteral("Home=021 6655 4433"),
                       QStringLiteral("Fax=021 6655 4400"), QStringLiteral("Mobil=+98 912 765 4321"),
                       QStringLiteral("City=تهران"),        QStringLiteral("Factory=دفتر فنی آریا"),
                       QStringLiteral("Postcod=۱۳۱۴۵"),     QStringLiteral("Ad1=خیابان انقلاب"),
                       QStringLiteral("Ad2=پلاک ۵"),        QStringLiteral("group=همکاران")}
        << QStringList{QStringLiteral("+98 21 7777 8888"), QStringLiteral("0912 000 1122")};
    // The extended address is a line of its own; Google's "starred" is no group.
    QTest::newRow("vcard 4.0") << QStringLiteral("phone-v4.vcf")
                               << QStringList{QStringLiteral("Name=سارا احمدی"),
                                              QStringLiteral("Home=۰۲۱ ۵۵۶۶ ۷۷۸۸"),
                                              QStringLiteral("Company=+98-21-2233-4455 x12"),
                                              QStringLiteral("Mobil=+98-912-111-2233"),
                                              QStringLiteral("City=تهران"),
                                              QStringLiteral("Factory=مهندسی پارس"),
                                              QStringLiteral("Postcod=۱۴۵۶۷"),
                                              QStringLiteral("Ad1=خیابان آزادی"),
                                              QStringLiteral("Ad2=طبقهٔ ۳"),
                                              QStringLiteral("group=مشتریان")}
                               << QStringList{QStringLiteral("+98-21-9988-7766")};
}

// Reads each phone card once and compares its columns and the numbers it left aside.
void VCardMergeTest::fieldsOfPhoneCards()
{
    QFETCH(QString, file);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, asideNumbers);
    const ContactRecord record = VCardMerge::fields(fixture(file));
    QCOMPARE(columnsOf(record), columns);
    QCOMPARE(telephoneExtras(record), asideNumbers);
}

// Generates rows for each phone card: nothing changed; each NewValues column filled, changed or
// emptied; the group changed, emptied or given a code; and all of these at once.
void VCardMergeTest::mergedKeepsTheRest_data()
{
    QTest::addColumn<QString>("file");
    // "Column=value" for each column the directory changed, "group=" and "code=" for the group.
    QTest::addColumn<QStringList>("changes");
    // The starts of the card's lines these changes may rewrite or remove.
    QTest::addColumn<QStringList>("touched");
    // The names of the properties these changes may add.
    QTest::addColumn<QByteArrayList>("added");
    for (const PhoneCard& card : phoneCards()) {
        // The card's current columns decide which rows apply. An empty column is only filled, and
        // a set one is changed and, unless it is Name, also emptied.
        const ContactRecord before = VCardMerge::fields(fixture(card.file));
        // Tags read like "phone-ios.vcf: Home changed", and the same tag names the file written
        // for the consumer at the end of mergedKeepsTheRest.
        const auto row = [&card](const QString& tag) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(card.file), qPrintable(tag));
        };
        // With no changes, no line may be rewritten or added, so both lists stay empty.
        row(QStringLiteral("nothing")) << card.file << QStringList() << QStringList() << QByteArrayList();
        QStringList everything;
        QStringList everyLine;
        QByteArrayList everyName;
        // The starts and names of every column pile up for the everything row. Duplicates do no
        // harm, because the lists are only searched.
        for (const auto& [column, value] : NewValues) {
            const QStringList lines = card.linesOf.value(column);
            const QByteArrayList names = namesAddedFor(column);
            everything << column + u'=' + value;
            everyLine += lines;
            everyName += names;
            if (before.text(column).isEmpty()) {
                row(column + QStringLiteral(" filled"))
                    << card.file << QStringList{column + u'=' + value} << lines << names;
                continue;
            }
            row(column + QStringLiteral(" changed"))
                << card.file << QStringList{column + u'=' + value} << lines << names;
            // A contact keeps a name in the directory.
            if (column != u"Name")
                row(column + QStringLiteral(" emptied"))
                    << card.file << QStringList{column + u'='} << lines << names;
        }
        const QStringList groupLines = card.linesOf.value(QStringLiteral("group"));
        row(QStringLiteral("group changed")) << card.file << QStringList{QStringLiteral("group=") + NewGroup}
                                             << groupLines << QByteArrayList{"CATEGORIES"};
        row(QStringLiteral("group emptied")) << card.file << QStringList{QStringLiteral("group=")}
                                             << groupLines << QByteArrayList{"CATEGORIES"};
        // A group code alone changes no line of the card, so it may touch or add only what
        // isTouched and the name check always allow.
        row(QStringLiteral("group code given"))
            << card.file << QStringList{QStringLiteral("code=7")} << QStringList() << QByteArrayList();
        // The group and the code go last, so applying the everything row sets every NewValues
        // column, the new group and code 7.
        everything << QStringLiteral("group=") + NewGroup << QStringLiteral("code=7");
        row(QStringLiteral("everything"))
            << card.file << everything << everyLine + groupLines << everyName + QByteArrayList{"CATEGORIES"};
    }
}

// Applies a row's changes to what fields read and merges at Revised. It then checks the round
// trip, the kept lines, the added lines, the REV line and the photo, and, when nothing changed,
// the exact bytes.
void VCardMergeTest::mergedKeepsTheRest()
{
    QFETCH(QString, file);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, touched);
    QFETCH(QByteArrayList, added);
    const QByteArray card = fixture(file);
    ContactRecord record = VCardMerge::fields(card);
    for (const QString& change : changes) {
        // section splits at the first '=' only. "Home=" gives Home and an empty value, which
        // empties the column, and a value that holds '=' stays whole.
        const QString column = change.section(u'=', 0, 0);
        const QString value = change.section(u'=', 1);
        if (column == u"group")
            record.groupName = value;
        else if (column == u"code")
            record.groupCode = value.toLongLong();
        else
            record.texts[column] = value;
    }
    // Revised fixes the REV time, so the expected REV line below can be spelled out.
    const QByteArray merged = VCardMerge::merged(card, record, Revised);

    // The directory reads back what it wrote, column by column.
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));

    // Every line no change touched is still there, byte for byte and in its order;
    // a line that is new is one of the properties changed, this program's own, or REV.
    const QByteArrayList before = contentLines(card);
    const QByteArrayList after = contentLines(merged);
    // REV always counts as touched, because the merge replaces it. Its exact value is checked
    // further down.
    const auto isTouched = [&touched](const QByteArray& line) {
        if (line.startsWith("REV:"))
            return true;
        for (const QString& start : touched)
            if (line.startsWith(start.toUtf8()))
                return true;
        return false;
    };
    // next is the index in after just past the last kept line found, so each kept line must appear
    // later than the one before it. A kept line that moved up fails as lost or moved.
    qsizetype next = 0;
    for (const QByteArray& line : before) {
        if (isTouched(line))
            continue;
        const qsizetype found = after.indexOf(line, next);
        QVERIFY2(found >= 0, "lost or moved: " + line);
        next = found + 1;
    }
    // Each merged line must be one that was there before, a property this row may add, REV, or an
    // X-PHONEBOOK- line.
    for (const QByteArray& line : after) {
        const QByteArray name = propertyName(line);
        QVERIFY2(before.contains(line) || added.contains(name) || name == "REV" ||
                     name.startsWith("X-PHONEBOOK-"),
                 "added: " + line);
    }
    // Version 4.0 cards take the basic form and older ones the extended form of the same instant.
    // Revised's 12:30 at an offset of 12600 seconds is 09:00 UTC.
    const QByteArray revision =
        file == u"phone-v4.vcf" ? QByteArray("REV:20261213T090000Z") : QByteArray("REV:2026-12-13T09:00:00Z");
    // Exactly one REV line is demanded, so an old REV must have been replaced, not kept beside the
    // new one.
    QCOMPARE(after.count(revision), 1);
    // rawPhoto keeps the fixture's folding, so this holds only if the photo's physical lines were
    // copied untouched.
    QVERIFY(merged.contains(rawPhoto(card)));
    // With nothing changed the card is the same to the byte but for its REV.
    if (changes.isEmpty()) {
        // Only the old REV line is swapped. Every other byte, line ends and folds included, must
        // equal the fixture.
        QByteArray expected = card;
        const QByteArray oldRevision = lineStarting(card, "REV:");
        expected.replace(oldRevision, revision);
        QCOMPARE(merged, expected);
    }

    // The file of merged cards that the consumer test reads with python3-vobject.
    const QString folder = qEnvironmentVariable("PHONEBOOK_MERGED_CARDS");
    // A folder named in PHONEBOOK_MERGED_CARDS gets each row's merged card as a file of its own.
    if (!folder.isEmpty()) {
        QString name = QString::fromUtf8(QTest::currentDataTag());
        // Each run of characters other than letters, digits, dot and hyphen becomes one
        // underscore, so "phone-ios.vcf: Home changed" is written as
        // "phone-ios.vcf_Home_changed.vcf".
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.-]+")), QStringLiteral("_"));
        QFile out(folder + u'/' + name + QStringLiteral(".vcf"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(merged);
    }
}

// On the ios card, changing Mobil must keep the cell line's parameters, and emptying Fax must
// remove both lines of the item1 group. The other grouped numbers and the item4 label stay.
void VCardMergeTest::appleLabelledNumbers()
{
    const QByteArray card = fixture(QStringLiteral("phone-ios.vcf"));
    ContactRecord record = VCardMerge::fields(card);
    record.texts[QStringLiteral("Mobil")] = QStringLiteral("+98 935 222 3344");
    record.texts[QStringLiteral("Fax")] = QString();
    const QByteArrayList lines = contentLines(VCardMerge::merged(card, record, Revised));
    // The cell line keeps all three type parameters, in their case and order; only the value is
    // new.
    QVERIFY(lines.contains("TEL;type=CELL;type=VOICE;type=pref:+98 935 222 3344"));
    // The emptied fax goes with its group's label; numbers of other labels stay with theirs.
    QVERIFY(!lines.contains("item1.TEL:021 6655 4400"));
    QVERIFY(!lines.contains("item1.X-ABLabel:_$!<HomeFAX>!$_"));
    for (const QByteArray& kept :
         {QByteArray("item2.TEL:+98 21 7777 8888"), QByteArray("item2.X-ABLabel:_$!<Other>!$_"),
          QByteArray("item3.TEL:0912 000 1122"), QByteArray("item3.X-ABLabel:ویلا"),
          QByteArray("item4.X-ABLabel:_$!<Home>!$_")})
        QVERIFY2(lines.contains(kept), kept);
}

// Each row puts the same number on two TEL lines. mapped is the start of the line fields reads
// Mobil from, and other is the line that must stay as it was.
void VCardMergeTest::sameNumberTwice_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QByteArray>("mapped");
    QTest::addColumn<QByteArray>("other");
    const QByteArray begin = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sample\r\n";
    const QByteArray end = "END:VCARD\r\n";
    // The type, not the order, picks the mobile: the pager line comes first, yet the cell line is
    // the mapped one.
    QTest::newRow("pager before the mobile")
        << begin + "TEL;TYPE=PAGER:0912 111 2233\r\nTEL;TYPE=CELL:0912 111 2233\r\n" + end
        << QByteArray("TEL;TYPE=CELL:") << QByteArray("TEL;TYPE=PAGER:0912 111 2233");
    // Of two cell lines the first is mapped, and the grouped second one stays with its label.
    QTest::newRow("second mobile after the first")
        << begin +
               "TEL;TYPE=CELL:0912 111 2233\r\nitem1.TEL;TYPE=CELL:0912 111 2233\r\nitem1.X-ABLabel:دوم\r\n" +
               end
        << QByteArray("TEL;TYPE=CELL:") << QByteArray("item1.TEL;TYPE=CELL:0912 111 2233");
    // The grouped item1 line with its mobile label is mapped ahead of the earlier line typed HOME.
    QTest::newRow("labelled mobile after a typed one")
        << begin +
               "TEL;TYPE=HOME:0912 111 2233\r\nitem1.TEL:0912 111 "
               "2233\r\nitem1.X-ABLabel:_$!<Mobile>!$_\r\n" +
               end
        << QByteArray("item1.TEL:") << QByteArray("TEL;TYPE=HOME:0912 111 2233");
}

// Gives Mobil a new number and checks that only the mapped line changed.
void VCardMergeTest::sameNumberTwice()
{
    QFETCH(QByteArray, card);
    QFETCH(QByteArray, mapped);
    QFETCH(QByteArray, other);
    ContactRecord record = VCardMerge::fields(card);
    QCOMPARE(record.text(QStringLiteral("Mobil")), QStringLiteral("0912 111 2233"));
    record.texts[QStringLiteral("Mobil")] = QStringLiteral("0919 999 8877");
    const QByteArrayList lines = contentLines(VCardMerge::merged(card, record, Revised));
    QVERIFY(lines.contains(mapped + "0919 999 8877"));
    QVERIFY(lines.contains(other));
    // These cards have no REV, so apart from the REV the merge adds, the card keeps the same
    // number of lines.
    QCOMPARE(lines.size(), contentLines(card).size() + 1); // and REV
}

// Empties Mobil beside a second cell number, then fills it again on the merged card. Each time,
// the second number must stay an extra.
void VCardMergeTest::emptiedNumberBesideAnother()
{
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sample\r\nTEL;TYPE=CELL:0912 111 2233\r\n"
                            "item1.TEL;TYPE=CELL:0935 444 5566\r\nitem1.X-ABLabel:دوم\r\nEND:VCARD\r\n";
    ContactRecord record = VCardMerge::fields(card);
    record.texts[QStringLiteral("Mobil")] = QString();
    QByteArray merged = VCardMerge::merged(card, record, Revised);
    QByteArrayList lines = contentLines(merged);
    // The phone keeps its second mobile, which does not become the directory's.
    QVERIFY(!lines.contains("TEL;TYPE=CELL:0912 111 2233"));
    QVERIFY(lines.contains("item1.TEL;TYPE=CELL:0935 444 5566"));
    QVERIFY(lines.contains("item1.X-ABLabel:دوم"));
    // Read back, Mobil is still empty, so the remaining cell number was not taken for it.
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));

    // A mobile given again goes in front of it, which stays as it was.
    record.texts[QStringLiteral("Mobil")] = QStringLiteral("0919 999 8877");
    // The second merge works on the first merge's output, not on the original card.
    merged = VCardMerge::merged(merged, record, Revised);
    lines = contentLines(merged);
    QVERIFY(lines.indexOf("TEL;TYPE=CELL:0919 999 8877") >= 0);
    QVERIFY(lines.indexOf("TEL;TYPE=CELL:0919 999 8877") <
            lines.indexOf("item1.TEL;TYPE=CELL:0935 444 5566"));
    // Putting the number back needs no X-PHONEBOOK- line to keep the item1 number out of Mobil.
    QVERIFY(lineStarting(merged, "X-PHONEBOOK-").isEmpty());
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));
    // The item1 number is the only telephone extra, so the new line, not the item1 one, is Mobil.
    QCOMPARE(telephoneExtras(VCardMerge::fields(merged)), QStringList{QStringLiteral("0935 444 5566")});
}

// On the 4.0 card, changes the mobile and work numbers and adds a fax, then checks how each TEL
// value is written.
void VCardMergeTest::numbersInVersion4()
{
    const QByteArray card = fixture(QStringLiteral("phone-v4.vcf"));
    ContactRecord record = VCardMerge::fields(card);
    record.texts[QStringLiteral("Mobil")] = QStringLiteral("+98-935-000-1111 x5");
    record.texts[QStringLiteral("Company")] = QStringLiteral("۰۲۱ ۱۱۱۱ ۲۲۲۲");
    record.texts[QStringLiteral("Fax")] = QStringLiteral("021-5555 6666");
    const QByteArray merged = VCardMerge::merged(card, record, Revised);
    const QByteArrayList lines = contentLines(merged);
    // A number a tel: URI can carry stays one; one it cannot becomes text, its other parameters kept.
    QVERIFY(lines.contains("TEL;VALUE=uri;TYPE=cell:tel:+98-935-000-1111;ext=5"));
    // A number in non-ASCII digits goes out as text without VALUE=uri, while the quoted TYPE list
    // and PREF=1 stay.
    QVERIFY(lines.contains("TEL;TYPE=\"work,voice\";PREF=1:۰۲۱ ۱۱۱۱ ۲۲۲۲"));
    // A fax the card had no line for is added with the lower-case type that 4.0 cards get.
    QVERIFY(lines.contains("TEL;TYPE=fax:021-5555 6666"));
    // The card keeps its version through the merge.
    QVERIFY(lines.contains("VERSION:4.0"));
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));
}

// Sets a prefix and a home number on the android card, then empties the prefix on the merged card.
void VCardMergeTest::typedNumbersAndPrefix()
{
    const QByteArray card = fixture(QStringLiteral("phone-android.vcf"));
    ContactRecord record = VCardMerge::fields(card);
    record.texts[QStringLiteral("Pish")] = QStringLiteral("021");
    record.texts[QStringLiteral("Home")] = QStringLiteral("22334455");
    QByteArray merged = VCardMerge::merged(card, record, Revised);
    QByteArrayList lines = contentLines(merged);
    // The phone dials the number with its prefix; the directory gets back what was typed.
    QVERIFY(lines.contains("TEL;TYPE=home:02122334455"));
    QVERIFY(lines.contains("X-PHONEBOOK-TYPED-HOME:22334455"));
    QVERIFY(lines.contains("X-PHONEBOOK-PREFIX:021"));
    // The typed copy and the prefix line let fields give back Home as 22334455 and Pish as 021,
    // not the dialled number.
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));

    // A number typed with its prefix needs no typed copy any more, nor does an emptied prefix.
    record.texts[QStringLiteral("Pish")] = QString();
    // Merging the merged card again shows that the X-PHONEBOOK- lines the first merge added are
    // removed once they are not needed.
    merged = VCardMerge::merged(merged, record, Revised);
    lines = contentLines(merged);
    QVERIFY(lines.contains("TEL;TYPE=home:22334455"));
    QVERIFY(lineStarting(merged, "X-PHONEBOOK-").isEmpty());
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));
}

// Changes the factory and the city on the 4.0 card, then empties the factory.
void VCardMergeTest::organisationUnitsAndAddressParts()
{
    const QByteArray card = fixture(QStringLiteral("phone-v4.vcf"));
    ContactRecord record = VCardMerge::fields(card);
    record.texts[QStringLiteral("Factory")] = QStringLiteral("کارخانهٔ ستاره");
    record.texts[QStringLiteral("City")] = QStringLiteral("اصفهان");
    QByteArray merged = VCardMerge::merged(card, record, Revised);
    QByteArrayList lines = contentLines(merged);
    // ORG's other units stay and give the factory back alone.
    QVERIFY(lines.contains("ORG:کارخانهٔ ستاره;واحد طراحی"));
    // With a factory set, ORG's first unit says it alone, so no X-PHONEBOOK-FACTORY line is
    // written.
    QVERIFY(lineStarting(merged, "X-PHONEBOOK-FACTORY").isEmpty());
    // The PO box, extended address, region and country and ADR's parameters stay; the
    // street lines travel beside it, as the extended address would add one of its own.
    QVERIFY(lines.contains(
        "ADR;TYPE=work;LABEL=\"خیابان آزادی، تهران\":;طبقهٔ ۳;خیابان آزادی\\nطبقهٔ ۳;اصفهان;;۱۴۵۶۷;ایران"));
    // Only the street line's presence is checked here. The round trip below shows that Ad1 and Ad2
    // read back correctly with it.
    QVERIFY(!lineStarting(merged, "X-PHONEBOOK-STREET:").isEmpty());
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));

    // An emptied factory beside other units is said to be empty.
    record.texts[QStringLiteral("Factory")] = QString();
    merged = VCardMerge::merged(merged, record, Revised);
    lines = contentLines(merged);
    // The first unit is left empty rather than dropped, so the second unit keeps its place. The
    // round trip below still reads the factory as empty, although ORG holds a unit.
    QVERIFY(lines.contains("ORG:;واحد طراحی"));
    QVERIFY(lines.contains("X-PHONEBOOK-FACTORY:"));
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));
}

// Adds a group beside categories that fields does not take as a group, then renames the group to a
// name holding an ASCII comma.
void VCardMergeTest::categoriesBesideSystemLabels()
{
    const QByteArray card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sample\r\nCATEGORIES:myContacts,starred\r\nEND:VCARD\r\n";
    ContactRecord record = VCardMerge::fields(card);
    // myContacts and starred are not read as a group, so the card starts with no group.
    QVERIFY(record.groupName.isEmpty());
    record.groupName = QStringLiteral("خانواده، دوستان");
    const QByteArray merged = VCardMerge::merged(card, record, Revised);
    // The new group is appended after the categories already there, which stay in their order. The
    // comma in this name is not ASCII and is written unescaped.
    QVERIFY(contentLines(merged).contains("CATEGORIES:myContacts,starred,خانواده، دوستان"));
    QCOMPARE(VCardMerge::fields(merged).groupName, record.groupName);

    // A group with a comma in its name is one category.
    record.groupName = QStringLiteral("a, b");
    const QByteArray withComma = VCardMerge::merged(merged, record, Revised);
    // The ASCII comma is escaped as "\,", so the name stays one category. The previous group is
    // replaced, not kept beside the new one.
    QVERIFY(contentLines(withComma).contains("CATEGORIES:myContacts,starred,a\\, b"));
    QCOMPARE(VCardMerge::fields(withComma).groupName, record.groupName);
}

// Each row gives a line VCardFormat::write makes for the record below and the phone's edit of it,
// empty to delete it. It also gives the X-PHONEBOOK- property the edit makes stale, the columns
// the edit clears, and the columns it sets.
void VCardMergeTest::phoneEditsOverOwnProperties_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<QByteArray>("stale");
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<QStringList>("columns");
    // The written home line is the prefix 021 in front of 22334455. The edited number no longer
    // matches the typed copy, so Home reads it as it stands and Pish stays 021.
    QTest::newRow("number edited") << QByteArray("TEL;TYPE=HOME:02122334455")
                                   << QByteArray("TEL;TYPE=HOME:021-99998888")
                                   << QByteArray("X-PHONEBOOK-TYPED-HOME")
                                   << QStringList{QStringLiteral("Home")}
                                   << QStringList{QStringLiteral("Home=021-99998888")};
    // With its TEL line deleted, the typed copy has no number left to stand for, so Home ends up
    // empty.
    QTest::newRow("number deleted") << QByteArray("TEL;TYPE=HOME:02122334455") << QByteArray()
                                    << QByteArray("X-PHONEBOOK-TYPED-HOME")
                                    << QStringList{QStringLiteral("Home")} << QStringList();
    // The unit the phone added is not part of the factory, which reads as the first unit alone.
    QTest::newRow("organisation edited")
        << QByteArray("ORG:کارخانهٔ ستاره") << QByteArray("ORG:شرکت تازه;فروش")
        << QByteArray("X-PHONEBOOK-FACTORY") << QStringList{QStringLiteral("Factory")}
        << QStringList{QStringLiteral("Factory=شرکت تازه")};
    // Ad2 is empty, so the written street keeps an empty line between Ad1 and Ad3. The phone's
    // single street fills Ad1 and clears Ad3.
    QTest::newRow("street edited") << QByteArray("ADR;TYPE=HOME:;;خیابان اول\\n\\nکوچهٔ سوم;تهران;;;")
                                   << QByteArray("ADR;TYPE=HOME:;;خیابان تازه;تهران;;;")
                                   << QByteArray("X-PHONEBOOK-STREET")
                                   << QStringList{QStringLiteral("Ad1"), QStringLiteral("Ad3")}
                                   << QStringList{QStringLiteral("Ad1=خیابان تازه")};
}

// A card this program wrote carries what the standard properties cannot say beside
// them; where a phone changed such a property since, the phone's change counts.
void VCardMergeTest::phoneEditsOverOwnProperties()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, edited);
    QFETCH(QByteArray, stale);
    QFETCH(QStringList, cleared);
    QFETCH(QStringList, columns);
    // A record this program writes from scratch, with a prefix, a home number, a factory, a city
    // and a street with a gap at Ad2.
    ContactRecord record;
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("Name"), QStringLiteral("نمونه")},
        {QStringLiteral("Pish"), QStringLiteral("021")},
        {QStringLiteral("Home"), QStringLiteral("22334455")},
        {QStringLiteral("Factory"), QStringLiteral("کارخانهٔ ستاره")},
        {QStringLiteral("Ad1"), QStringLiteral("خیابان اول")},
        {QStringLiteral("Ad3"), QStringLiteral("کوچهٔ سوم")},
        {QStringLiteral("City"), QStringLiteral("تهران")}};
    for (const auto& [column, text] : texts)
        record.texts[column] = text;
    // write takes a list of records; this one record gives a card that holds the lines the rows
    // name.
    const QByteArray written = VCardFormat::write({record});
    QCOMPARE(columnsOf(VCardMerge::fields(written)), columnsOf(record));
    QVERIFY2(contentLines(written).contains(line), written);
    // The stale property must be in the written card; otherwise its absence after the merge would
    // prove nothing.
    QVERIFY(written.contains(stale));

    // The phone's edit replaces the named line in place or removes it, working on unfolded lines,
    // so the rebuilt card has no folds.
    QByteArrayList lines = contentLines(written);
    if (edited.isEmpty())
        lines.removeAll(line);
    else
        lines.replace(lines.indexOf(line), edited);
    // join leaves out the final line end, so one is added back.
    const QByteArray card = lines.join("\r\n") + "\r\n";
    // The expected record is the written one with the cleared columns removed and the row's new
    // columns set.
    ContactRecord expected = record;
    for (const QString& column : cleared)
        expected.texts.remove(column);
    for (const QString& column : columns)
        expected.texts[column.section(u'=', 0, 0)] = column.section(u'=', 1);
    // fields must already prefer the phone's edit over the stale property, before any merge.
    const ContactRecord read = VCardMerge::fields(card);
    QCOMPARE(columnsOf(read), columnsOf(expected));
    // The merge leaves the property that no longer says anything behind.
    const QByteArray merged = VCardMerge::merged(card, read, Revised);
    QVERIFY(!merged.contains(stale));
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(expected));
}

// Each row gives the version of a card holding only FN, and the lines the merge must add to it in
// that version's style.
void VCardMergeTest::bareCardGetsEveryColumn_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QByteArrayList>("added");
    // Types are upper-case in 3.0 and lower-case in 4.0. The prefix 031 is written in the home
    // number's own digits, so 031 and ۲۲۳۳۴۴۵۵ give ۰۳۱۲۲۳۳۴۴۵۵. The three street columns join
    // with escaped newlines in ADR's street component, before the city and postcode.
    QTest::newRow("3.0") << QByteArray("3.0")
                         << QByteArrayList{
                                "TEL;TYPE=HOME:۰۳۱۲۲۳۳۴۴۵۵",
                                "X-PHONEBOOK-TYPED-HOME:۲۲۳۳۴۴۵۵",
                                "TEL;TYPE=WORK:021 1111 2222",
                                "TEL;TYPE=FAX:021-5555 6666",
                                "TEL;TYPE=CELL:+98-919-888-7766",
                                "ADR;TYPE=HOME:;;خیابان چهارباغ\\nکوچهٔ ۷\\nساختمان نور;اصفهان;;۸۱۷۴۶-۷۳۴۴۱;",
                                "ORG:کارخانهٔ ستاره",
                                "CATEGORIES:خانواده",
                                "X-PHONEBOOK-PREFIX:031",
                                "REV:2026-12-13T09:00:00Z"};
    QTest::newRow("4.0") << QByteArray("4.0")
                         << QByteArrayList{
                                "TEL;TYPE=home:۰۳۱۲۲۳۳۴۴۵۵",
                                "X-PHONEBOOK-TYPED-HOME:۲۲۳۳۴۴۵۵",
                                "TEL;TYPE=work:021 1111 2222",
                                "TEL;TYPE=fax:021-5555 6666",
                                "TEL;TYPE=cell:+98-919-888-7766",
                                "ADR;TYPE=home:;;خیابان چهارباغ\\nکوچهٔ ۷\\nساختمان نور;اصفهان;;۸۱۷۴۶-۷۳۴۴۱;",
                                "ORG:کارخانهٔ ستاره",
                                "CATEGORIES:خانواده",
                                "X-PHONEBOOK-PREFIX:031",
                                "REV:20261213T090000Z"};
}

// Every column the card had no property for is added as this program writes it.
void VCardMergeTest::bareCardGetsEveryColumn()
{
    QFETCH(QByteArray, version);
    QFETCH(QByteArrayList, added);
    // The bare card has FN only, so every column except Name starts empty.
    const QByteArray card = "BEGIN:VCARD\r\nVERSION:" + version + "\r\nFN:Sample\r\nEND:VCARD\r\n";
    ContactRecord record = VCardMerge::fields(card);
    // Name is left as read, so FN:Sample must stay.
    for (const auto& [column, value] : NewValues)
        if (column != u"Name")
            record.texts[column] = value;
    record.groupName = NewGroup;
    const QByteArray merged = VCardMerge::merged(card, record, Revised);
    const QByteArrayList lines = contentLines(merged);
    // On a missing line, QVERIFY2 prints the whole merged card.
    for (const QByteArray& line : added)
        QVERIFY2(lines.contains(line), merged);
    QVERIFY(lines.contains("FN:Sample"));
    QCOMPARE(columnsOf(VCardMerge::fields(merged)), columnsOf(record));
}

// Feeds in the android card with LF line ends and a street long enough to fold. It then checks the
// line ends, the folding and a leading byte-order mark.
void VCardMergeTest::lineEndsAndFolding()
{
    QByteArray card = fixture(QStringLiteral("phone-android.vcf"));
    card.replace("\r\n", "\n");
    // The photo is taken after the CRLF-to-LF replacement, so it holds LF ends and is compared
    // below once turned back to CRLF.
    const QByteArray photo = rawPhoto(card);
    ContactRecord record = VCardMerge::fields(card);
    const QString longStreet =
        QStringLiteral("بلوار کشاورز، نبش خیابان جمالزاده، ساختمان شمارهٔ ۱۲۳، طبقهٔ ششم");
    record.texts[QStringLiteral("Ad1")] = longStreet;
    const QByteArray merged = VCardMerge::merged(card, record, Revised);

    QVERIFY(!merged.contains("\r\r"));
    // Every line end comes out as CRLF: the count of LF equals the count of CRLF, and the check
    // above rules out a doubled CR.
    QCOMPARE(merged.count('\n'), merged.count("\r\n"));
    QVERIFY(merged.endsWith("END:VCARD\r\n"));
    // The photo keeps its folding; a line written anew is folded at 75 octets,
    // never inside a character.
    QVERIFY(merged.contains(QByteArray(photo).replace("\n", "\r\n")));
    // Split at LF, each physical line keeps its CR, hence 76 bytes for the 75-octet limit. The
    // piece after the final LF is empty.
    for (const QByteArray& physical : merged.split('\n')) {
        QVERIFY2(physical.size() <= 76, physical); // and its CR
        // Decoding and re-encoding changes the bytes only where a UTF-8 sequence is broken, and a
        // fold inside a character would break one.
        QVERIFY2(QString::fromUtf8(physical).toUtf8() == physical, physical);
    }
    // Unfolding gives the long street back whole.
    QCOMPARE(VCardMerge::fields(merged).text(QStringLiteral("Ad1")), longStreet);
    // A byte-order mark in front is no part of the card.
    QCOMPARE(VCardMerge::merged("\xEF\xBB\xBF" + card, record, Revised), merged);
}

// Inputs that are not exactly one contact card: nothing at all, other text, a card with no END,
// two cards, and a 4.0 card of KIND group.
void VCardMergeTest::notOneCard_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no card") << QByteArray("<html><body>Not found</body></html>\r\n");
    QTest::newRow("no end") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Sample\r\n");
    QTest::newRow("two cards") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:One\r\nEND:VCARD\r\n"
                                             "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Two\r\nEND:VCARD\r\n");
    QTest::newRow("group card") << QByteArray(
        "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Team\r\nEND:VCARD\r\n");
}

// Reading and merging must both throw DatabaseError for each input; the merge gets an empty
// record.
void VCardMergeTest::notOneCard()
{
    QFETCH(QByteArray, card);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, VCardMerge::fields(card));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, VCardMerge::merged(card, ContactRecord{}, Revised));
}

// Builds a main function that runs the test class under a core application, with no GUI.
QTEST_GUILESS_MAIN(VCardMergeTest)
#include "tst_vcardmerge.moc"
