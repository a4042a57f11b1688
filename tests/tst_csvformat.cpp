/*
 * Checks CsvFormat::read, and CsvFormat::write through a round trip, by feeding it byte arrays and
 * comparing the ParsedContacts it returns: the encoding it reports, its records, the file line
 * each record starts on, its count of skipped columns and its problem messages. The bytes come
 * from fixture files, from the sheet helper, or from text re-encoded with encoded. The helper
 * described flattens a record into strings in a fixed order, so whole records compare as string
 * lists. Each data-driven slot has a _data partner that QtTest runs first to build its rows.
 * problemsPastTwentyAreCounted switches UserText to Persian, and must switch it back before any
 * comparison can stop the test.
 */
#include "exchange/CsvFormat.h"
#include "store/UserText.h"

#include <QStringEncoder>
#include <QtTest>

namespace {

using Cells = QHash<QString, QString>;

// A table as the named program writes it: `header`, then one line per row, each
// row given by header, quoted where the cell needs it.
QString sheet(const QStringList& header, const QList<Cells>& rows, QChar separator = u',',
              const QString& lineEnd = QStringLiteral("\r\n"))
{
    // Quotes a cell only when it holds the separator, a double quote or a line break, and doubles
    // every quote inside. For example a"b with ',' becomes "a""b". The text is taken by value
    // because replace changes it in place.
    const auto cell = [separator](QString text) {
        if (!text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') &&
            !text.contains(u'\r'))
            return text;
        return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    };
    // Header names are joined unquoted, so none may contain the separator. ThunderbirdHeader ends
    // in an empty name, because its string ends with ';' before the split, and that gives every
    // line a trailing separator.
    QStringList lines{header.join(separator)};
    for (const Cells& row : rows) {
        QStringList fields;
        // A column the row does not set gives an empty string through QHash::value, so every line
        // has exactly as many fields as the header.
        for (const QString& column : header)
            fields << cell(row.value(column));
        lines << fields.join(separator);
    }
    // The line end is appended after the last line too, so the text always ends with a line break.
    // The default is CRLF, and the older-header sample passes a bare "\n".
    return lines.join(lineEnd) + lineEnd;
}

// Gives the kind word used by described. Other breaks out of the switch to the shared return,
// which also answers for any value the cases do not list.
QString kindName(ContactRecord::Extra::Kind kind)
{
    switch (kind) {
    case ContactRecord::Extra::Kind::Telephone:
        return QStringLiteral("Telephone");
    case ContactRecord::Extra::Kind::Organisation:
        return QStringLiteral("Organisation");
    case ContactRecord::Extra::Kind::Other:
        break;
    }
    return QStringLiteral("Other");
}

// Every non-empty text by column, the group, then every extra in order.
QStringList described(const ContactRecord& record)
{
    // The order is fixed: text columns in textColumns() order, then group name, group code and
    // extras. Every expected list in the data rows must follow that order.
    QStringList fields;
    // Empty texts are left out, so an expectation lists only the columns the reader filled.
    for (const QString& column : ContactRecord::textColumns())
        if (!record.text(column).isEmpty())
            fields << column + u'=' + record.text(column);
    if (!record.groupName.isEmpty())
        fields << QStringLiteral("group=") + record.groupName;
    // The code is printed only when groupCode holds a value. An unset code and a missing one give
    // the same list.
    if (record.groupCode)
        fields << QStringLiteral("code=%1").arg(*record.groupCode);
    // Extras are listed in stored order, so the order in which the reader appends them is checked
    // as well.
    for (const ContactRecord::Extra& extra : record.extras)
        fields << kindName(extra.kind) + u':' + extra.label + u'=' + extra.value;
    return fields;
}

// Reads from the directory given by the FIXTURES macro. A missing file gives an empty array, which
// the tests turn into a clear failure through QVERIFY(!bytes.isEmpty()).
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The text in `encoding`, or nothing when some of it has no place there.
QByteArray encoded(QString text, const char* encoding)
{
    // Persian Windows saves ی as the code page's only yeh, the Arabic one.
    if (qstrcmp(encoding, "windows-1256") == 0)
        text.replace(QChar(0x06CC), QChar(0x064A));
    // QStringEncoder flags an error when a character has no form in the target encoding. The empty
    // result then fails the same non-empty check as a missing fixture.
    QStringEncoder encoder(encoding);
    const QByteArray bytes = encoder(text);
    return encoder.hasError() ? QByteArray() : bytes;
}

// Adjacent string literals join with nothing between them, so names broken across pieces, such as
// "Phone 1 - " and "Value", come out whole after the split on commas.
const QStringList GoogleOlderHeader =
    QStringLiteral(
        "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Additional Name Yomi,"
        "Family Name Yomi,Name Prefix,Name Suffix,Initials,Nickname,Short Name,Maiden Name,Birthday,Gender,"
        "Location,Billing Information,Directory Server,Mileage,Occupation,Hobby,Sensitivity,Priority,Subject,"
        "Notes,Language,Photo,Group Membership,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - "
        "Value,"
        "Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,Phone 3 - Value,Address 1 - Type,Address 1 - "
        "Formatted,"
        "Address 1 - Street,Address 1 - City,Address 1 - PO Box,Address 1 - Region,Address 1 - Postal Code,"
        "Address 1 - Country,Address 1 - Extended Address,Organization 1 - Type,Organization 1 - Name,"
        "Organization 1 - Yomi Name,Organization 1 - Title,Organization 1 - Department,Organization 1 - "
        "Symbol,"
        "Organization 1 - Location,Organization 1 - Job Description")
        .split(u',');

// Same construction as the older header; here the phone and e-mail kinds sit in "Label" columns
// rather than "Type" columns.
const QStringList GoogleNewerHeader =
    QStringLiteral(
        "First Name,Middle Name,Last Name,Phonetic First Name,Phonetic Middle Name,Phonetic Last Name,"
        "Name Prefix,Name Suffix,Nickname,File As,Organization Name,Organization Title,Organization "
        "Department,"
        "Birthday,Notes,Photo,Labels,E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,"
        "Phone 2 - Label,Phone 2 - Value,Address 1 - Label,Address 1 - Country,Address 1 - Street,"
        "Address 1 - Extended Address,Address 1 - City,Address 1 - Region,Address 1 - Postal Code,"
        "Address 1 - PO Box,Website 1 - Label,Website 1 - Value")
        .split(u',');

// No name in this list contains a comma, which the split on ',' requires.
const QStringList OutlookHeader =
    QStringLiteral(
        "Title,First Name,Middle Name,Last Name,Suffix,Company,Department,Job Title,Business Street,"
        "Business Street 2,Business Street 3,Business City,Business State,Business Postal Code,"
        "Business Country/Region,Home Street,Home Street 2,Home Street 3,Home City,Home State,Home Postal "
        "Code,"
        "Home Country/Region,Other Street,Other City,Other Postal Code,Business Fax,Business Phone,"
        "Business Phone 2,Home Phone,Home Phone 2,Mobile Phone,Other Phone,Pager,Anniversary,Birthday,"
        "Categories,E-mail Address,E-mail Type,E-mail Display Name,Gender,Notes,Priority,Private,Sensitivity,"
        "Web Page")
        .split(u',');

// Thunderbird ends every line with a separator.
const QStringList ThunderbirdHeader =
    QStringLiteral("First Name;Last Name;Display Name;Nickname;Primary Email;Secondary Email;Screen Name;"
                   "Work Phone;Home Phone;Fax Number;Pager Number;Mobile Number;Home Address;Home Address 2;"
                   "Home City;Home State;Home ZipCode;Home Country;Work Address;Work Address 2;Work City;"
                   "Work State;Work ZipCode;Work Country;Job Title;Department;Organization;Web Page 1;"
                   "Web Page 2;Birth Year;Birth Month;Birth Day;Custom 1;Custom 2;Custom 3;Custom 4;Notes;")
        .split(u';');

} // namespace

// Every slot with a _data partner runs once per row that partner adds, fetching that row's columns
// with QFETCH.
class CsvFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void otherProgramsFiles_data();
    void otherProgramsFiles();
    void encodingsAndSeparators_data();
    void encodingsAndSeparators();
    void ownExportReadsBackExactly();
    void faultyFiles_data();
    void faultyFiles();
    void encodingGuess_data();
    void encodingGuess();
    void problemsPastTwentyAreCounted_data();
    void problemsPastTwentyAreCounted();
};

// Each row gives the raw bytes, the encoding name read must report, the described form of each
// record in order, the line each record starts on, and the skipped column counts.
void CsvFormatTest::otherProgramsFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::addColumn<QList<int>>("lines"); // where each record starts
    // Entries read "column=count", sorted, because the test sorts what it collects before
    // comparing.
    QTest::addColumn<QStringList>("skipped");

    // Files kept in tests/fixtures: Google's export with its system labels, and
    // spreadsheets headed in Persian, by common words or by the captions this
    // program shows (with their Arabic letters, kashida and blanks).
    QTest::newRow("Google, system labels (fixture)")
        << fixture(QStringLiteral("google.csv")) << QStringLiteral("UTF-8 with BOM")
        << QList<QStringList>{{QStringLiteral("Name=رضا کاظمی"), QStringLiteral("Home=021 4400 5500"),
                               QStringLiteral("Mobil=0912 000 1111"), QStringLiteral("group=دوستان"),
                               QStringLiteral("Other:Group Membership=باشگاه")},
                              {QStringLiteral("Name=نگار صالحی"), QStringLiteral("Company=021 6600 7700")}}
        << QList<int>{2, 3} << QStringList();
    // One expectation serves both the UTF-8 fixture and its windows-1256 copy, so the two
    // encodings must decode to records that compare equal.
    const QList<QStringList> persianHeaded{
        {QStringLiteral("Name=پرویز نادری"), QStringLiteral("Home=021 2200 3300"),
         QStringLiteral("Company=021 8800 9900"), QStringLiteral("Fax=021 8800 9901"),
         QStringLiteral("Mobil=0912 777 8888"), QStringLiteral("City=تهران"),
         QStringLiteral("Postcod=1234567890"), QStringLiteral("Ad1=خیابان انقلاب"),
         QStringLiteral("Ad2=کوچه بهار"), QStringLiteral("group=مشتریان")}};
    QTest::newRow("Persian headers (fixture)")
        << fixture(QStringLiteral("persian-headers.csv")) << QStringLiteral("UTF-8") << persianHeaded
        << QList<int>{2} << QStringList();
    // The fixture is decoded as UTF-8 and re-encoded, so this row depends on the fixture's text
    // fitting windows-1256 once encoded has swapped its yeh.
    QTest::newRow("Persian headers, saved by Excel in windows-1256")
        << encoded(QString::fromUtf8(fixture(QStringLiteral("persian-headers.csv"))), "windows-1256")
        << QStringLiteral("windows-1256") << persianHeaded << QList<int>{2} << QStringList();
    QTest::newRow("the program's own captions (fixture)")
        << fixture(QStringLiteral("caption-headers.csv")) << QStringLiteral("UTF-8")
        << QList<QStringList>{{QStringLiteral("Name=مینا فرهادی"), QStringLiteral("Home=22334455"),
                               QStringLiteral("Company=88776655"), QStringLiteral("Mobil=0935 444 5555"),
                               QStringLiteral("City=اصفهان"), QStringLiteral("Factory=فولاد"),
                               QStringLiteral("Pish=031"), QStringLiteral("Postcod=8134567890"),
                               QStringLiteral("Ad1=خیابان چهارباغ"), QStringLiteral("Ad2=کوچه ۵")}}
        << QList<int>{2} << QStringList();

    // Rows are written with "\n" line ends. Values that list several items with " ::: " are split:
    // the first item fills a column and the others become extras. Entries starting with '*' in
    // Group Membership are dropped, and the first remaining label becomes the group. A record with
    // only Given and Family Name gets them joined with a blank. A record without any name takes
    // the organisation name, which also stays as an Organisation extra. Paired types and values
    // line up item by item, so the second fax becomes a Telephone extra labelled with its own
    // type.
    QTest::newRow("Google, older header")
        << sheet(
               GoogleOlderHeader,
               {{{QStringLiteral("Name"), QStringLiteral("علی رضایی")},
                 {QStringLiteral("Given Name"), QStringLiteral("علی")},
                 {QStringLiteral("Family Name"), QStringLiteral("رضایی")},
                 {QStringLiteral("Birthday"), QStringLiteral("1985-03-21")},
                 {QStringLiteral("Notes"), QStringLiteral("دوست دبیرستان")},
                 {QStringLiteral("Group Membership"), QStringLiteral("* myContacts ::: دوستان ::: همکلاسی")},
                 {QStringLiteral("E-mail 1 - Type"), QStringLiteral("* Home")},
                 {QStringLiteral("E-mail 1 - Value"), QStringLiteral("ali@example.ir")},
                 {QStringLiteral("Phone 1 - Type"), QStringLiteral("Mobile")},
                 {QStringLiteral("Phone 1 - Value"), QStringLiteral("09121234567 ::: 09351234567")},
                 {QStringLiteral("Phone 2 - Type"), QStringLiteral("Home")},
                 {QStringLiteral("Phone 2 - Value"), QStringLiteral("021-88776655")},
                 {QStringLiteral("Phone 3 - Type"), QStringLiteral("Pager")},
                 {QStringLiteral("Phone 3 - Value"), QStringLiteral("0215550000")},
                 {QStringLiteral("Address 1 - Type"), QStringLiteral("Home")},
                 {QStringLiteral("Address 1 - Formatted"),
                  QStringLiteral("خیابان ولیعصر، کوچه ۵\nتهران، تهران ۱۴۱۵۶\nایران")},
                 {QStringLiteral("Address 1 - Street"), QStringLiteral("خیابان ولیعصر، کوچه ۵")},
                 {QStringLiteral("Address 1 - City"), QStringLiteral("تهران")},
                 {QStringLiteral("Address 1 - Region"), QStringLiteral("تهران")},
                 {QStringLiteral("Address 1 - Postal Code"), QStringLiteral("1415612345")},
                 {QStringLiteral("Address 1 - Country"), QStringLiteral("ایران")},
                 {QStringLiteral("Organization 1 - Name"), QStringLiteral("شرکت نمونه")},
                 {QStringLiteral("Organization 1 - Title"), QStringLiteral("مهندس")}},
                // Only the parts of the name; a preferred work number.
                {{QStringLiteral("Given Name"), QStringLiteral("مریم")},
                 {QStringLiteral("Family Name"), QStringLiteral("کریمی")},
                 {QStringLiteral("Group Membership"), QStringLiteral("* myContacts")},
                 {QStringLiteral("Phone 1 - Type"), QStringLiteral("* Work")},
                 {QStringLiteral("Phone 1 - Value"), QStringLiteral("۰۲۱-۶۶۵۵۴۴۳۳")}},
                // A firm without a person's name, two faxes.
                {{QStringLiteral("Group Membership"), QStringLiteral("* starred ::: * myContacts ::: تامین")},
                 {QStringLiteral("Phone 1 - Type"), QStringLiteral("Work Fax ::: Home Fax")},
                 {QStringLiteral("Phone 1 - Value"), QStringLiteral("02144556677 ::: 02133445566")},
                 {QStringLiteral("Organization 1 - Name"), QStringLiteral("فرش ایران")}}},
               u',', QStringLiteral("\n"))
               .toUtf8()
        << QStringLiteral("UTF-8")
        << QList<QStringList>{{QStringLiteral("Name=علی رضایی"), QStringLiteral("Home=021-88776655"),
                               QStringLiteral("Mobil=09121234567"), QStringLiteral("City=تهران"),
                               QStringLiteral("Postcod=1415612345"),
                               QStringLiteral("Ad1=خیابان ولیعصر، کوچه ۵"), QStringLiteral("group=دوستان"),
                               QStringLiteral("Other:Birthday=1985-03-21"),
                               QStringLiteral("Other:Notes=دوست دبیرستان"),
                               QStringLiteral("Other:Group Membership=همکلاسی"),
                               QStringLiteral("Other:E-mail 1 - Value=ali@example.ir"),
                               QStringLiteral("Other:Address 1 - Region=تهران"),
                               QStringLiteral("Other:Address 1 - Country=ایران"),
                               QStringLiteral("Organisation:Organization 1 - Name=شرکت نمونه"),
                               QStringLiteral("Other:Organization 1 - Title=مهندس"),
                               QStringLiteral("Telephone:Mobile=09351234567"),
                               QStringLiteral("Telephone:Pager=0215550000")},
                              {QStringLiteral("Name=مریم کریمی"), QStringLiteral("Company=۰۲۱-۶۶۵۵۴۴۳۳")},
                              {QStringLiteral("Name=فرش ایران"), QStringLiteral("Fax=02144556677"),
                               QStringLiteral("group=تامین"),
                               QStringLiteral("Organisation:Organization 1 - Name=فرش ایران"),
                               QStringLiteral("Telephone:Home Fax=02133445566")}}
        << QList<int>{2, 5, 6} // the formatted address takes three lines
        << QStringList{QStringLiteral("Address 1 - Formatted=1"), QStringLiteral("Address 1 - Type=1"),
                       QStringLiteral("E-mail 1 - Type=1")};

    // The street's three lines fill Ad1 to Ad3, and the Extended Address joins the third after "،
    // ". Three phone labels paired with three values give Home, Company and a Main extra. The two
    // e-mail addresses stay together in one extra.
    QTest::newRow("Google, newer header")
        << sheet(
               GoogleNewerHeader,
               {{{QStringLiteral("First Name"), QStringLiteral("سارا")},
                 {QStringLiteral("Last Name"), QStringLiteral("احمدی")},
                 {QStringLiteral("Organization Name"), QStringLiteral("دانشگاه شیراز")},
                 {QStringLiteral("Organization Title"), QStringLiteral("استاد")},
                 {QStringLiteral("Labels"), QStringLiteral("* myContacts ::: خانواده ::: * starred")},
                 {QStringLiteral("E-mail 1 - Label"), QStringLiteral("* Work")},
                 {QStringLiteral("E-mail 1 - Value"),
                  QStringLiteral("sara@example.ir ::: s.ahmadi@example.ir")},
                 {QStringLiteral("Phone 1 - Label"), QStringLiteral("* Mobile")},
                 {QStringLiteral("Phone 1 - Value"), QStringLiteral("09174255786")},
                 {QStringLiteral("Phone 2 - Label"), QStringLiteral("Home ::: Work ::: Main")},
                 {QStringLiteral("Phone 2 - Value"), QStringLiteral("07136221100 ::: 07136334455 ::: 0713")},
                 {QStringLiteral("Address 1 - Label"), QStringLiteral("Home")},
                 {QStringLiteral("Address 1 - Country"), QStringLiteral("ایران")},
                 {QStringLiteral("Address 1 - Street"), QStringLiteral("بلوار زند\nکوچه ۱۲\nساختمان نگین")},
                 {QStringLiteral("Address 1 - Extended Address"), QStringLiteral("واحد ۷")},
                 {QStringLiteral("Address 1 - City"), QStringLiteral("شیراز")},
                 {QStringLiteral("Address 1 - Postal Code"), QStringLiteral("7134845678")},
                 {QStringLiteral("Website 1 - Label"), QStringLiteral("Profile")},
                 {QStringLiteral("Website 1 - Value"), QStringLiteral("https://example.ir/sara")}}})
               .toUtf8()
        << QStringLiteral("UTF-8")
        << QList<QStringList>{{QStringLiteral("Name=سارا احمدی"), QStringLiteral("Home=07136221100"),
                               QStringLiteral("Company=07136334455"), QStringLiteral("Mobil=09174255786"),
                               QStringLiteral("City=شیراز"), QStringLiteral("Postcod=7134845678"),
                               QStringLiteral("Ad1=بلوار زند"), QStringLiteral("Ad2=کوچه ۱۲"),
                               QStringLiteral("Ad3=ساختمان نگین، واحد ۷"), QStringLiteral("group=خانواده"),
                               QStringLiteral("Organisation:Organization Name=دانشگاه شیراز"),
                               QStringLiteral("Other:Organization Title=استاد"),
                               QStringLiteral(
                                   "Other:E-mail 1 - Value=sara@example.ir ::: s.ahmadi@example.ir"),
                               QStringLiteral("Other:Address 1 - Country=ایران"),
                               QStringLiteral("Other:Website 1 - Value=https://example.ir/sara"),
                               QStringLiteral("Telephone:Main=0713")}}
        << QList<int>{2}
        << QStringList{QStringLiteral("Address 1 - Label=1"), QStringLiteral("E-mail 1 - Label=1"),
                       QStringLiteral("Website 1 - Label=1")};

    // Outlook on Persian Windows saves in the system's code page.
    QTest::newRow("Outlook, windows-1256")
        << encoded(
               sheet(OutlookHeader,
                     {{{QStringLiteral("First Name"), QStringLiteral("رضا")},
                       {QStringLiteral("Last Name"), QStringLiteral("محمدی")},
                       {QStringLiteral("Company"), QStringLiteral("پارس صنعت")},
                       {QStringLiteral("Job Title"), QStringLiteral("مدیر فروش")},
                       {QStringLiteral("Business Street"), QStringLiteral("خیابان آزادی")},
                       {QStringLiteral("Business City"), QStringLiteral("تهران")},
                       {QStringLiteral("Business Postal Code"), QStringLiteral("1345678901")},
                       {QStringLiteral("Home Street"), QStringLiteral("میدان ونک")},
                       {QStringLiteral("Home Street 2"), QStringLiteral("کوچه گلها")},
                       {QStringLiteral("Home Street 3"), QStringLiteral("پلاک 8")},
                       {QStringLiteral("Home City"), QStringLiteral("تهران")},
                       {QStringLiteral("Home Postal Code"), QStringLiteral("1994812345")},
                       {QStringLiteral("Home Country/Region"), QStringLiteral("ایران")},
                       {QStringLiteral("Business Fax"), QStringLiteral("02188001122")},
                       {QStringLiteral("Business Phone"), QStringLiteral("02188001100")},
                       {QStringLiteral("Business Phone 2"), QStringLiteral("02188001101")},
                       {QStringLiteral("Home Phone"), QStringLiteral("02122334455")},
                       {QStringLiteral("Mobile Phone"), QStringLiteral("09123456789")},
                       {QStringLiteral("Other Phone"), QStringLiteral("02177665544")},
                       {QStringLiteral("Pager"), QStringLiteral("09901234567")},
                       {QStringLiteral("Anniversary"), QStringLiteral("0/0/00")},
                       {QStringLiteral("Birthday"), QStringLiteral("0/0/00")},
                       {QStringLiteral("Categories"), QStringLiteral("خانواده;همکاران")},
                       {QStringLiteral("E-mail Address"), QStringLiteral("reza@example.ir")},
                       {QStringLiteral("E-mail Type"), QStringLiteral("SMTP")},
                       {QStringLiteral("E-mail Display Name"), QStringLiteral("رضا محمدی (reza@example.ir)")},
                       {QStringLiteral("Gender"), QStringLiteral("Unspecified")},
                       {QStringLiteral("Notes"), QStringLiteral("تماس بعد از ساعت ۵")},
                       {QStringLiteral("Priority"), QStringLiteral("Normal")},
                       {QStringLiteral("Private"), QStringLiteral("False")},
                       {QStringLiteral("Sensitivity"), QStringLiteral("Normal")}},
                      // Only a business address: it is the contact's.
                      {{QStringLiteral("Company"), QStringLiteral("کیان ک")},
                       {QStringLiteral("Business Street"), QStringLiteral("جاده مخصوص")},
                       {QStringLiteral("Business City"), QStringLiteral("کرج")},
                       {QStringLiteral("Gender"), QStringLiteral("Unspecified")},
                       {QStringLiteral("Priority"), QStringLiteral("Normal")},
                       {QStringLiteral("Private"), QStringLiteral("False")},
                       {QStringLiteral("Sensitivity"), QStringLiteral("Normal")}}})
                   .replace(QStringLiteral("۵"), QStringLiteral("5")),
               "windows-1256")
        << QStringLiteral("windows-1256")
        << QList<QStringList>{{QStringLiteral("Name=رضا محمدی"),
                               QStringLiteral("Home=02122334455"),
                               QStringLiteral("Company=02188001100"),
                               QStringLiteral("Fax=02188001122"),
                               QStringLiteral("Mobil=09123456789"),
                               QStringLiteral("City=تهران"),
                               QStringLiteral("Postcod=1994812345"),
                               QStringLiteral("Ad1=میدان ونک"),
                               QStringLiteral("Ad2=کوچه گلها"),
                               QStringLiteral("Ad3=پلاک 8"),
                               QStringLiteral("group=خانواده"),
                               QStringLiteral("Organisation:Company=پارس صنعت"),
                               QStringLiteral("Other:Job Title=مدیر فروش"),
                               QStringLiteral("Other:Home Country/Region=ایران"),
                               QStringLiteral("Other:Categories=همکاران"),
                               QStringLiteral("Other:E-mail Address=reza@example.ir"),
                               QStringLiteral("Other:Notes=تماس بعد از ساعت 5"),
                               QStringLiteral("Telephone:Business Phone 2=02188001101"),
                               QStringLiteral("Telephone:Other Phone=02177665544"),
                               QStringLiteral("Telephone:Pager=09901234567"),
                               QStringLiteral("Other:Business Street=خیابان آزادی"),
                               QStringLiteral("Other:Business City=تهران"),
                               QStringLiteral("Other:Business Postal Code=1345678901")},
                              {QStringLiteral("Name=کیان ک"), QStringLiteral("City=کرج"),
                               QStringLiteral("Ad1=جاده مخصوص"),
                               QStringLiteral("Organisation:Company=کیان ک")}}
        << QList<int>{2, 3}
        << QStringList{QStringLiteral("E-mail Display Name=1"), QStringLiteral("E-mail Type=1"),
                       QStringLiteral("Priority=2"), QStringLiteral("Private=2"),
                       QStringLiteral("Sensitivity=2")};

    // The Notes cell holds ';' and '"', so sheet quotes it, and the reader must undo both. The
    // Display Name wins over First and Last Name. The empty trailing column left by the final
    // separator must not appear among the skipped columns.
    QTest::newRow("Thunderbird, semicolons")
        << sheet(ThunderbirdHeader,
                 {{{QStringLiteral("First Name"), QStringLiteral("زهرا")},
                   {QStringLiteral("Last Name"), QStringLiteral("موسوی")},
                   {QStringLiteral("Display Name"), QStringLiteral("دکتر زهرا موسوی")},
                   {QStringLiteral("Primary Email"), QStringLiteral("zahra@example.ir")},
                   {QStringLiteral("Work Phone"), QStringLiteral("031-32221100")},
                   {QStringLiteral("Mobile Number"), QStringLiteral("09131112233")},
                   {QStringLiteral("Pager Number"), QStringLiteral("09132223344")},
                   {QStringLiteral("Home Address"), QStringLiteral("خیابان چهارباغ")},
                   {QStringLiteral("Home Address 2"), QStringLiteral("کوچه مهر")},
                   {QStringLiteral("Home City"), QStringLiteral("اصفهان")},
                   {QStringLiteral("Home ZipCode"), QStringLiteral("8173645123")},
                   {QStringLiteral("Home Country"), QStringLiteral("ایران")},
                   {QStringLiteral("Organization"), QStringLiteral("بیمارستان الزهرا")},
                   {QStringLiteral("Notes"), QStringLiteral("پزشک; متخصص \"قلب\"")}}},
                 u';')
               .toUtf8()
        << QStringLiteral("UTF-8")
        << QList<QStringList>{{QStringLiteral("Name=دکتر زهرا موسوی"), QStringLiteral("Company=031-32221100"),
                               QStringLiteral("Mobil=09131112233"), QStringLiteral("City=اصفهان"),
                               QStringLiteral("Postcod=8173645123"), QStringLiteral("Ad1=خیابان چهارباغ"),
                               QStringLiteral("Ad2=کوچه مهر"),
                               QStringLiteral("Other:Primary Email=zahra@example.ir"),
                               QStringLiteral("Other:Home Country=ایران"),
                               QStringLiteral("Organisation:Organization=بیمارستان الزهرا"),
                               QStringLiteral("Other:Notes=پزشک; متخصص \"قلب\""),
                               QStringLiteral("Telephone:Pager Number=09132223344")}}
        << QList<int>{2} << QStringList{};
}

// Every field of each sample arrives in its column, and what has none in extras.
void CsvFormatTest::otherProgramsFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QList<QStringList>, expected);
    QFETCH(QList<int>, lines);
    QFETCH(QStringList, skipped);
    QVERIFY(!bytes.isEmpty());
    // The call takes bytes alone, so the encoding and the separator must both be worked out from
    // the content.
    const ParsedContacts parsed = CsvFormat::read(bytes);
    // Problems are compared first, so a failing file shows its messages before any record
    // mismatch.
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.encoding, encoding);
    QCOMPARE(parsed.records.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(described(parsed.records[i]), expected[i]);
        // The line counts from 1 at the header, so the first record of a plain file starts on 2.
        QCOMPARE(parsed.records[i].line, lines[i]);
    }
    QStringList skippedSeen;
    for (auto it = parsed.skipped.begin(); it != parsed.skipped.end(); ++it)
        skippedSeen << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    // Sorting makes the comparison independent of the order in which skipped is iterated.
    skippedSeen.sort();
    QCOMPARE(skippedSeen, skipped);
}

void CsvFormatTest::encodingsAndSeparators_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    // One Persian name and a number, with each separator in a quoted cell.
    const auto table = [](QChar separator) {
        // The Notes cell holds a comma, a semicolon and a tab, so it is quoted under every
        // separator. The other two characters then appear only inside quotes, where they must not
        // sway the separator guess.
        return sheet({QStringLiteral("Name"), QStringLiteral("Mobile Phone"), QStringLiteral("Notes")},
                     {{{QStringLiteral("Name"), QStringLiteral("نگار پیرزاده")},
                       {QStringLiteral("Mobile Phone"), QStringLiteral("09174255786")},
                       {QStringLiteral("Notes"), QStringLiteral("یک, دو; سه\tچهار")}}},
                     separator);
    };
    // The three BOM bytes are prepended by hand, and the reader must report "UTF-8 with BOM"
    // rather than plain UTF-8.
    QTest::newRow("UTF-8 with BOM, commas") << "\xEF\xBB\xBF" + table(u',').toUtf8() << "UTF-8 with BOM";
    QTest::newRow("UTF-8, semicolons") << table(u';').toUtf8() << "UTF-8";
    QTest::newRow("windows-1256, tabs") << encoded(table(u'\t'), "windows-1256") << "windows-1256";
    // What a spreadsheet program saves as Unicode text.
    QTest::newRow("UTF-16LE with BOM, tabs")
        << encoded(QChar(0xFEFF) + table(u'\t'), "UTF-16LE") << "UTF-16LE";
    QTest::newRow("UTF-16LE, commas") << encoded(table(u','), "UTF-16LE") << "UTF-16LE";
    QTest::newRow("UTF-16BE with BOM, semicolons")
        << encoded(QChar(0xFEFF) + table(u';'), "UTF-16BE") << "UTF-16BE";
    QTest::newRow("UTF-16BE, tabs") << encoded(table(u'\t'), "UTF-16BE") << "UTF-16BE";
}

void CsvFormatTest::encodingsAndSeparators()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QVERIFY(!bytes.isEmpty());
    const ParsedContacts parsed = CsvFormat::read(bytes);
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.encoding, encoding);
    // Every row encodes the same table, so each must read back as the one identical record below,
    // whatever the encoding and separator.
    QCOMPARE(parsed.records.size(), 1);
    QCOMPARE(described(parsed.records[0]),
             (QStringList{QStringLiteral("Name=نگار پیرزاده"), QStringLiteral("Mobil=09174255786"),
                          QStringLiteral("Other:Notes=یک, دو; سه\tچهار")}));
}

// Our own columns are taken exactly as written, blanks included; Company is a
// telephone there, not a firm.
void CsvFormatTest::ownExportReadsBackExactly()
{
    // groupCode and a groupName holding ';', '"' and ',' test that the group survives quoting. row
    // is set but never compared after reading.
    ContactRecord first;
    first.groupCode = 3;
    first.groupName = QStringLiteral("همکاران; \"کار\", اداره");
    first.row = 12;
    // Values are assigned to the first twelve columns of textColumns() in order, so that list must
    // have at least twelve entries. The blanks around the name must survive, and the value with a
    // line break forces a quoted cell spanning two lines.
    const QStringList values{
        QStringLiteral(" امیر حسینی "), QStringLiteral("021-1"),       QStringLiteral("021-2"),
        QStringLiteral("021-3"),        QStringLiteral("09120000000"), QStringLiteral("قم"),
        QStringLiteral("کارخانه"),      QStringLiteral("025"),         QStringLiteral("3713"),
        QStringLiteral("خط یک\nخط دو"), QStringLiteral("0/0/00"),      QStringLiteral("پلاک ۱")};
    for (qsizetype i = 0; i < values.size(); ++i)
        first.texts.insert(ContactRecord::textColumns()[i], values[i]);
    // A record with no texts and no group code must still produce a row and read back empty, not
    // vanish.
    ContactRecord empty;
    empty.row = 13;

    // The bytes write returns go straight back into read, so the check covers the pair, including
    // the byte-order mark write puts first, as the encoding expected next shows.
    const ParsedContacts parsed = CsvFormat::read(CsvFormat::write({first, empty}));
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.encoding, QStringLiteral("UTF-8 with BOM"));
    QCOMPARE(parsed.records.size(), 2);
    QCOMPARE(parsed.records[0].texts, first.texts);
    QCOMPARE(parsed.records[0].groupName, first.groupName);
    QCOMPARE(parsed.records[0].groupCode, first.groupCode);
    QVERIFY(parsed.records[0].extras.isEmpty());
    QCOMPARE(parsed.records[1].line, 4); // the first record spans two lines
    QVERIFY(std::all_of(parsed.records[1].texts.begin(), parsed.records[1].texts.end(),
                        [](const QString& text) { return text.isEmpty(); }));
    QVERIFY(!parsed.records[1].groupCode);
}

void CsvFormatTest::faultyFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("problems"); // each problem's beginning

    // Both data rows are plain ASCII apart from the names, so faults inserted into the encoded
    // bytes are the only ones in each file.
    const QString names = QStringLiteral("Name,Mobile Phone\r\nعلی,0912\r\nرضا,0913\r\n");
    QByteArray badByte = names.toUtf8();
    // 0xFF is never valid in UTF-8. It goes just before "0913", which sits on the third line of
    // the file.
    badByte.insert(badByte.lastIndexOf("0913"), '\xFF');
    QTest::newRow("a stray byte on line 3 of UTF-8")
        << badByte << QStringList{QStringLiteral("line 3: a byte that is not UTF-8")};
    QByteArray halfCharacter = encoded(names, "UTF-16LE");
    // The needle is "0912" in UTF-16LE, each ASCII byte followed by a zero. The explicit length
    // keeps the zeros, and splitting the literal keeps "\0" from joining the next digit as an
    // octal escape.
    halfCharacter.insert(halfCharacter.indexOf(QByteArray("0\0"
                                                          "9\0"
                                                          "1\0"
                                                          "2\0",
                                                          8)),
                         "\x3D\xD8", 2);
    QTest::newRow("half a UTF-16 character on line 2")
        << halfCharacter << QStringList{QStringLiteral("line 2: a broken character")};
    QTest::newRow("a NUL byte in windows-1256 on line 2")
        << encoded(names, "windows-1256")
               .replace("0912", QByteArray("09\0"
                                           "12",
                                           5))
        << QStringList{QStringLiteral("line 2: a control byte")};
    QTest::newRow("header only") << QByteArray("First Name,Last Name,Mobile Phone\r\n")
                                 << QStringList{QStringLiteral("line 1: the file holds no contacts.")};
    QTest::newRow("empty") << QByteArray()
                           << QStringList{QStringLiteral("line 1: the file holds no contacts.")};
    // Neither column name is recognised, so the message names them as found, joined with ", ".
    QTest::newRow("unknown headers only")
        << QByteArray("Telefon;Adresse\nعلی;0912\n")
        << QStringList{QStringLiteral("line 1: no column holds a name or a telephone number; the header row "
                                      "names Telefon, Adresse.")};
    QTest::newRow("a row longer than the header")
        << QByteArray("Name,Mobile Phone\nعلی,0912,,\nرضا,0913,اضافه\n")
        << QStringList{QStringLiteral("line 3: 3 fields where the header row has 2.")};

    QByteArray manyCodes("Code,Name\r\n");
    QStringList twenty;
    for (int i = 1; i <= 25; ++i) {
        manyCodes += "x" + QByteArray::number(i) + ",نام\r\n";
        if (i <= 20)
            twenty << QStringLiteral("line %1: the group code 'x%2'").arg(i + 1).arg(i);
    }
    // Only twenty problems are listed, and the remaining five become a single closing count line.
    QTest::newRow("25 problems") << manyCodes
                                 << twenty + QStringList{QStringLiteral("… and 5 more problems.")};
}

void CsvFormatTest::faultyFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, problems);
    const ParsedContacts parsed = CsvFormat::read(bytes);
    // The count is compared exactly, but each message only by its beginning, so message endings
    // can change without breaking these rows.
    QCOMPARE(parsed.problems.size(), problems.size());
    for (qsizetype i = 0; i < problems.size(); ++i)
        QVERIFY2(parsed.problems[i].startsWith(problems[i]), qPrintable(parsed.problems[i]));
}

void CsvFormatTest::encodingGuess_data()
{
    // A row names either the first contact's Name, when the file reads cleanly, or the start of
    // the first problem, and leaves the other empty.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("name");    // the first contact's, when the file is read
    QTest::addColumn<QString>("problem"); // the first problem's beginning, when it is not

    const QByteArray header = "Name,Mobile Phone\r\n";
    // UTF-8 whose line 3 lost bytes: its stray lead bytes outnumber the characters left whole.
    QTest::newRow("damaged UTF-8, more bad bytes than good characters")
        << header + QStringLiteral("علی,0912\r\n").toUtf8() +
               "\xD8\xD9\xDA\xDB\xD8\xD9\xD8\xD9\xDB\xDA,0913\r\n"
        << QStringLiteral("UTF-8") << QString() << QStringLiteral("line 3: a byte that is not UTF-8");
    // Two exports joined: UTF-8 lines, then windows-1256 ones.
    QTest::newRow("UTF-8 then windows-1256")
        << header + QStringLiteral("سارا,0912\r\n").toUtf8() +
               encoded(QStringLiteral("محمد رضایی,0913\r\nپرویز کیانی,0914\r\n"), "windows-1256")
        << QStringLiteral("UTF-8") << QString() << QStringLiteral("line 3: a byte that is not UTF-8");
    QTest::newRow("damaged UTF-8 after a byte-order mark")
        << "\xEF\xBB\xBF" + header + "\xD8\xD8\xD8,0913\r\n"
        << QStringLiteral("UTF-8 with BOM") << QString()
        << QStringLiteral("line 2: a byte that is not UTF-8");
    // Persian in windows-1256 holds byte pairs that are valid UTF-8 by chance: عک, a letter
    // and a joiner, a letter and a closing guillemet. They are no sign of UTF-8.
    const QString persian = QStringLiteral("عکاسی «رنگ‌ها»، سپهر؟");
    // The expected Name is the whole Persian string, so the chance UTF-8 pairs must neither tip
    // the guess nor garble the decoded text.
    QTest::newRow("windows-1256 with pairs that are UTF-8 by chance")
        << encoded(QStringLiteral("Name,Mobile Phone\r\n%1,0912\r\n").arg(persian), "windows-1256")
        << QStringLiteral("windows-1256") << persian << QString();
    QTest::newRow("plain windows-1256")
        << encoded(QStringLiteral("Name\r\nژاله گلپایگانی\r\n"), "windows-1256")
        << QStringLiteral("windows-1256") << QStringLiteral("ژاله گلپایگانی") << QString();
    // One stray byte among many good characters stays a fault of UTF-8, as before.
    QTest::newRow("UTF-8 with one stray byte")
        << header + QStringLiteral("عباس کیارستمی,0912\r\n").toUtf8() + "x\xFFy,0913\r\n"
        << QStringLiteral("UTF-8") << QString() << QStringLiteral("line 3: a byte that is not UTF-8");
}

// A file is read in the encoding its bytes show, and a file some of whose bytes
// contradict that encoding is refused with the line of the first such byte.
void CsvFormatTest::encodingGuess()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QVERIFY(!bytes.isEmpty());
    const ParsedContacts parsed = CsvFormat::read(bytes);
    QCOMPARE(parsed.encoding, encoding);
    if (problem.isEmpty()) {
        QCOMPARE(parsed.problems, QStringList());
        // QList::value gives a default record when there are none, so a missing record shows as a
        // Name mismatch instead of an out-of-range access.
        QCOMPARE(parsed.records.value(0).text(QStringLiteral("Name")), name);
    } else {
        // value(0) gives an empty string when there is no problem at all, which startsWith
        // rejects. The failure message then lists every problem found.
        QVERIFY2(parsed.problems.value(0).startsWith(problem), qPrintable(parsed.problems.join(u'\n')));
    }
}

void CsvFormatTest::problemsPastTwentyAreCounted_data()
{
    QTest::addColumn<int>("faultyRows");
    QTest::addColumn<bool>("persian");
    QTest::addColumn<QString>("countLine");
    // 21 faulty rows leave exactly one past the twenty listed, which checks the singular wording.
    // 25 checks the plural.
    QTest::newRow("one more, on the command line") << 21 << false << QStringLiteral("… and 1 more problem.");
    QTest::newRow("five more, on the command line")
        << 25 << false << QStringLiteral("… and 5 more problems.");
    // The Persian count line writes its number in Persian digits.
    QTest::newRow("five more, in the windows") << 25 << true << QStringLiteral("… و ۵ مشکل دیگر.");
}

// The first twenty problems are listed, then the rest counted in the program's language.
void CsvFormatTest::problemsPastTwentyAreCounted()
{
    QFETCH(int, faultyRows);
    QFETCH(bool, persian);
    QFETCH(QString, countLine);
    // Same data as the 25-problem faultyFiles row: each "x" code is one problem, on file line i +
    // 1.
    QByteArray bytes("Code,Name\r\n");
    for (int i = 1; i <= faultyRows; ++i)
        bytes += "x" + QByteArray::number(i) + ",نام\r\n";
    // The language must be set before read, because read builds its messages then. It is reset at
    // once, before any comparison can stop the test, so later tests keep the English wording.
    UserText::setPersian(persian);
    const QStringList problems = CsvFormat::read(bytes).problems;
    UserText::setPersian(false);
    // Twenty listed problems plus one count line, whether 21 or 25 rows are faulty.
    QCOMPARE(problems.size(), 21);
    QVERIFY(problems[19].startsWith(persian ? QStringLiteral("سطر ۲۱: ") : QStringLiteral("line 21: ")));
    QCOMPARE(problems.last(), countLine);
}

// Runs the tests with a QCoreApplication rather than a GUI one. The .moc include that follows is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(CsvFormatTest)
#include "tst_csvformat.moc"
