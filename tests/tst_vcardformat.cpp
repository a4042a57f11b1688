/*
 * Tests VCardFormat's read and write against hand-written cards and fixture files shaped like the
 * exports of phones and mail programs. Helpers in the anonymous namespace flatten a ContactRecord
 * into strings that compare easily: columnsOf for its non-empty text columns, extrasOf for the
 * properties kept aside, and recordOf for both plus the group. Reading tests pass bytes to
 * VCardFormat::read and check its problems, detected encoding, skipped counts and records. Writing
 * tests build records with contact, write them, check the lines produced, then read the output
 * back, sometimes after removing the X-PHONEBOOK lines to see what a reader without them would
 * get.
 */
#include "exchange/VCardFormat.h"

#include <QtTest>

namespace {

using Kind = ContactRecord::Extra::Kind;

// The non-empty columns of a record as "Column=text", in stored order.
QStringList columnsOf(const ContactRecord& record)
{
    QStringList columns;
    // Walks textColumns rather than the record's own storage, so the result follows that fixed
    // column order and two records compare equal however their texts were filled.
    for (const QString& column : ContactRecord::textColumns())
        if (!record.text(column).isEmpty())
            columns << column + u'=' + record.text(column);
    return columns;
}

// Each extra of a record as "kind|label|value", in the order read.
QStringList extrasOf(const ContactRecord& record)
{
    // Only these three kinds have a tag here; QHash::value gives an empty string for any other
    // kind, so such an entry starts with '|'.
    static const QHash<Kind, QString> kinds{{Kind::Telephone, QStringLiteral("tel")},
                                            {Kind::Organisation, QStringLiteral("org")},
                                            {Kind::Other, QStringLiteral("other")}};
    QStringList extras;
    for (const ContactRecord::Extra& extra : record.extras)
        extras << kinds.value(extra.kind) + u'|' + extra.label + u'|' + extra.value;
    return extras;
}

// A JPEG photo as an iPhone writes it: base64 folded into lines of 75 octets.
QByteArray foldedPhoto(int size)
{
    // Four fixed header bytes, then one byte per pass derived from the current size, so the photo
    // is exactly size bytes for any size of four or more, and its base64 is the same on every run.
    QByteArray jpeg("\xFF\xD8\xFF\xE0");
    while (jpeg.size() < size)
        jpeg += char(jpeg.size() * 7);
    QByteArray line = "PHOTO;ENCODING=b;TYPE=JPEG:" + jpeg.toBase64();
    QByteArray folded = line.left(75);
    for (qsizetype at = 75; at < line.size(); at += 74)
        folded += "\r\n " + line.mid(at, 74);
    return folded + "\r\n";
}

// A record as "columns | group | extras", to compare a whole file's at once.
QString recordOf(const ContactRecord& record)
{
    // With no group and no extras the separators are still written, giving the " |  | " seen in
    // the expected rows.
    return columnsOf(record).join(QStringLiteral("; ")) + QStringLiteral(" | ") + record.groupName +
           QStringLiteral(" | ") + extrasOf(record).join(QStringLiteral("; "));
}

QByteArray fixture(const QString& name)
{
    // FIXTURES must expand to a string literal, since it is joined to "/" inside QStringLiteral. A
    // file that cannot be opened gives an empty array, which programsSamples rejects before
    // parsing.
    QFile file(QStringLiteral(FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ContactRecord contact(const QStringList& columnsAndTexts)
{
    ContactRecord record;
    // Reads the list as column, text pairs; the i + 1 bound drops an unpaired last item instead of
    // reading past the end.
    for (qsizetype i = 0; i + 1 < columnsAndTexts.size(); i += 2)
        record.texts.insert(columnsAndTexts[i], columnsAndTexts[i + 1]);
    return record;
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the rows that QFETCH and
// QTEST read in the slot of the same name.
class VCardFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void programsSamples_data();
    void programsSamples();
    void androidQuotedPrintable();
    void iphoneLabelsAddressAndPhoto();
    void outlookWindows1256();
    void version4TelUrisAndNames();
    void carriageReturnLineEnds();
    void nestedCardsAndUnindentedBase64();
    void base64TextsAreRead();
    void problems_data();
    void problems();
    void dialableNumbers_data();
    void dialableNumbers();
    void structuredName_data();
    void structuredName();
    void streetLines_data();
    void streetLines();
    void factoryAsOrganisation();
    void roundTrip();
};

// An Android phone's export: vCard 2.1, UTF-8 quoted-printable with soft line
// breaks that end a line with "=" and carry on at the start of the next.
void VCardFormatTest::androidQuotedPrintable()
{
    // Two cards: the first spreads N, FN, ADR and NOTE over soft-broken lines, and the second has
    // raw UTF-8 with a CHARSET but no encoding, and only N for its name.
    const QByteArray file = "BEGIN:VCARD\r\n"
                            "VERSION:2.1\r\n"
                            "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D8=B1=D8=B6=D8=A7=DB=8C=DB=8C;=\r\n"
                            "=D8=B9=D9=84=DB=8C;;;\r\n"
                            "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D8=B9=D9=84=DB=8C=20=D8=B1=D8=\r\n"
                            "=B6=D8=A7=DB=8C=DB=8C\r\n"
                            "TEL;CELL;PREF:0912 111 2233\r\n"
                            "TEL;HOME:021-88776655\r\n"
                            "TEL;CELL:09354445566\r\n"
                            "TEL;WORK;FAX:021-88776600\r\n"
                            "TEL;PAGER:021-4411\r\n"
                            "EMAIL;HOME:ali.rezaei@example.com\r\n"
                            "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;=D8=AE=DB=8C=D8=A7=D8=A8=\r\n"
                            "=D8=A7=D9=86=20=D9=88=D9=84=DB=8C=D8=B9=D8=B5=D8=B1=D8=8C=20=DA=A9=D9=88=DA=\r\n"
                            "=86=D9=87=20=D9=86=D8=B3=D8=AA=D8=B1=D9=86=0A=D9=BE=D9=84=D8=A7=DA=A9=20=DB=\r\n"
                            "=B1=DB=B2;=D8=AA=D9=87=D8=B1=D8=A7=D9=86;;1516743911;=D8=A7=DB=8C=D8=B1=D8=\r\n"
                            "=A7=D9=86\r\n"
                            "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D8=AF=D9=88=D8=B3=D8=AA=20=D8=\r\n"
                            "=AF=D9=88=D8=B1=D8=A7=D9=86=20=D8=AF=D8=A7=D9=86=D8=B4=DA=AF=D8=A7=D9=87=D8=\r\n"
                            "=8C=20=D8=AA=D9=88=D9=84=D8=AF:=20=DB=B2=DB=B1=20=D9=81=D8=B1=D9=88=D8=B1=\r\n"
                            "=D8=AF=DB=8C=D9=86\r\n"
                            "END:VCARD\r\n"
                            "BEGIN:VCARD\r\n" // line 23
                            "VERSION:2.1\r\n"
                            "N;CHARSET=UTF-8:;رضا;;;\r\n"
                            "TEL;CELL:0919 000 1234\r\n"
                            "END:VCARD\r\n";
    const ParsedContacts parsed = VCardFormat::read(file);
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.encoding, QStringLiteral("UTF-8"));
    QCOMPARE(parsed.skipped, (QHash<QString, int>()));
    QCOMPARE(parsed.records.size(), 2);
    const ContactRecord& ali = parsed.records[0];
    QCOMPARE(ali.line, 1);
    // The name comes from FN in given-family order, not from N's family;given. The first CELL
    // number, also the one marked PREF, fills Mobil; HOME and WORK;FAX fill Home and Fax. The line
    // break inside the ADR street splits it over Ad1 and Ad2.
    QCOMPARE(columnsOf(ali),
             (QStringList{QStringLiteral("Name=علی رضایی"), QStringLiteral("Home=021-88776655"),
                          QStringLiteral("Fax=021-88776600"), QStringLiteral("Mobil=0912 111 2233"),
                          QStringLiteral("City=تهران"), QStringLiteral("Postcod=1516743911"),
                          QStringLiteral("Ad1=خیابان ولیعصر، کوچه نسترن"), QStringLiteral("Ad2=پلاک ۱۲")}));
    // The second CELL number and the PAGER have no column, so they stay as tel extras labelled
    // with their type. ADR's empty region adds nothing, while its country becomes an extra.
    QCOMPARE(extrasOf(ali), (QStringList{QStringLiteral("tel|TEL;TYPE=CELL|09354445566"),
                                         QStringLiteral("tel|TEL;TYPE=PAGER|021-4411"),
                                         QStringLiteral("other|EMAIL;TYPE=HOME|ali.rezaei@example.com"),
                                         QStringLiteral("other|ADR country|ایران"),
                                         QStringLiteral("other|NOTE|دوست دوران دانشگاه، تولد: ۲۱ فروردین")}));
    // record.line counts physical lines, soft-broken continuations included: the first card takes
    // 22 lines, so the second BEGIN:VCARD is the 23rd.
    QCOMPARE(parsed.records[1].line, 23);
    QCOMPARE(columnsOf(parsed.records[1]),
             (QStringList{QStringLiteral("Name=رضا"), QStringLiteral("Mobil=0919 000 1234")}));
}

// An iPhone's export: vCard 3.0, numbers labelled through property groups,
// a street of two lines, a photo folded over many lines, several categories.
void VCardFormatTest::iphoneLabelsAddressAndPhoto()
{
    // item1 to item5 tie a property to the X-ABLabel or X-ABADR with the same prefix; the ADR
    // value is folded in the middle of its postcode.
    const QByteArray file =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "PRODID:-//Apple Inc.//iPhone OS 17.1//EN\r\n"
        "N:کریمی;مریم;;;\r\n"
        "FN:مریم کریمی\r\n"
        "ORG:شرکت نوآوران;فروش;\r\n"
        "item1.TEL;type=pref:0912 345 6789\r\n"
        "item1.X-ABLabel:_$!<Mobile>!$_\r\n"
        "TEL;type=HOME;type=VOICE:(021) 2233-4455\r\n"
        "item2.TEL:0913 000 1122\r\n"
        "item2.X-ABLabel:موبایل دوم\r\n"
        "item3.TEL:021 8800 1200\r\n"
        "item3.X-ABLabel:_$!<Work>!$_\r\n"
        "item4.TEL:021 8800 1299\r\n"
        "item4.X-ABLabel:_$!<Pager>!$_\r\n"
        "item5.ADR;type=HOME;type=pref:;;خیابان شریعتی\\nکوچه یاس، پلاک ۳;تهران;تهران;19\r\n"
        " 43813111;ایران\r\n"
        "item5.X-ABADR:ir\r\n"
        "EMAIL;type=INTERNET;type=WORK;type=pref:maryam.karimi@example.com\r\n"
        "CATEGORIES:همکاران,دوستان\r\n" +
        foldedPhoto(600) +
        "X-ABUID:5AD380FD-B2DE-4261-BA99-DE1D1DB52FBE:ABPerson\r\n"
        "END:VCARD\r\n";
    // Checks that the input really exercises folding: foldedPhoto(600) adds 11 folds and the ADR
    // one more, well above 8.
    QVERIFY(file.count("\r\n ") > 8);
    const ParsedContacts parsed = VCardFormat::read(file);
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.skipped, (QHash<QString, int>()));
    QCOMPARE(parsed.records.size(), 1);
    const ContactRecord& maryam = parsed.records[0];
    // The first category becomes the group name; with no X-PHONEBOOK-GROUP-CODE line the code
    // stays empty.
    QCOMPARE(maryam.groupName, QStringLiteral("همکاران"));
    QCOMPARE(maryam.groupCode, std::nullopt);
    // Labels in the _$!<...>!$_ wrapper choose a column: Mobile fills Mobil and Work fills
    // Company, while the typed HOME number goes to Home. The fold inside the postcode is undone
    // without leaving a space, and the \n escape in the street splits it into Ad1 and Ad2.
    QCOMPARE(columnsOf(maryam),
             (QStringList{QStringLiteral("Name=مریم کریمی"), QStringLiteral("Home=(021) 2233-4455"),
                          QStringLiteral("Company=021 8800 1200"), QStringLiteral("Mobil=0912 345 6789"),
                          QStringLiteral("City=تهران"), QStringLiteral("Postcod=1943813111"),
                          QStringLiteral("Ad1=خیابان شریعتی"), QStringLiteral("Ad2=کوچه یاس، پلاک ۳")}));
    // ORG's components are joined with an Arabic comma and its empty last one dropped. A Pager
    // label or a free-text label has no column, so the number is kept with that label in brackets.
    // EMAIL keeps only WORK of its types, and the second category and the photo's type and size
    // stay as extras. PRODID and X-ABUID appear neither here nor in skipped.
    QCOMPARE(extrasOf(maryam),
             (QStringList{
                 QStringLiteral("org|ORG|شرکت نوآوران، فروش"),
                 QStringLiteral("tel|TEL (موبایل دوم)|0913 000 1122"),
                 QStringLiteral("tel|TEL (Pager)|021 8800 1299"), QStringLiteral("other|ADR region|تهران"),
                 QStringLiteral("other|ADR country|ایران"), QStringLiteral("other|X-ABADR|ir"),
                 QStringLiteral("other|EMAIL;TYPE=WORK|maryam.karimi@example.com"),
                 QStringLiteral("other|CATEGORIES|دوستان"), QStringLiteral("other|PHOTO|JPEG, 600 bytes")}));
}

// Cards as phones and mail programs write them, kept in tests/fixtures: each
// file read whole, with its encoding and what was passed over.
void VCardFormatTest::programsSamples_data()
{
    // Each row gives a fixture name, the encoding read should report, every record flattened by
    // recordOf, and the keys expected in skipped.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("skipped");
    // The key under which a card with KIND:group is counted in skipped; in the rows that use it,
    // that card adds no record.
    const QString groupCard = QStringLiteral("group card (KIND:group)");
    QTest::newRow("Android 2.1, quoted-printable")
        << QStringLiteral("android-2.1-qp.vcf") << QStringLiteral("UTF-8")
        << QStringList{QStringLiteral("Name=علی رضایی; Home=02122334455; Mobil=09121234567 |  | "
                                      "other|EMAIL;TYPE=HOME|ali@example.com"),
                       QStringLiteral("Name=زهرا احمدی; Company=02188776655; City=تهران; Postcod=1966733111; "
                                      "Ad1=خیابان ولیعصر، کوچه |  | ")}
        << QStringList();
    QTest::newRow("iPhone 3.0, item groups and a group card")
        << QStringLiteral("iphone-3.0.vcf") << QStringLiteral("UTF-8")
        << QStringList{QStringLiteral(
               "Name=مریم کریمی; Home=(021) 2233-4455; Company=021 8800 1200; "
               "Mobil=0912 345 6789; City=تهران; Postcod=1943813111; Ad1=خیابان شریعتی |  | "
               "org|ORG|شرکت نوآوران; other|ADR country|ایران; other|X-ABADR|ir")}
        << QStringList{groupCard};
    // Without CHARSET the file's encoding is found as a CSV file's is; either way
    // Windows' Arabic yeh comes out as the Persian ی.
    const QStringList outlook{
        QStringLiteral("Name=علی محمدی; Company=021-66554433; Mobil=0935 111 2222; City=تهران; "
                       "Postcod=1458889944; Ad1=خیابان آزادی |  | org|ORG|كارخانه نساجی; "
                       "other|ADR country|ایران; other|LABEL;TYPE=HOME|خیابان آزادی; "
                       "other|X-MS-OL-DEFAULT-POSTAL-ADDRESS|1")};
    // Both windows-1256 rows compare against the same list, so a file without CHARSET must read
    // exactly as one that declares it. In that list yeh is mapped, while the ORG keeps its Arabic
    // kaf.
    QTest::newRow("Outlook 2.1, windows-1256 without CHARSET")
        << QStringLiteral("outlook-2.1-windows-1256.vcf") << QStringLiteral("windows-1256") << outlook
        << QStringList();
    QTest::newRow("Outlook 2.1, CHARSET=windows-1256")
        << QStringLiteral("outlook-2.1-charset-windows-1256.vcf") << QStringLiteral("windows-1256") << outlook
        << QStringList();
    QTest::newRow("vCard 4.0: tel: URIs, Google's labels, KIND:group")
        << QStringLiteral("vcard-4.0.vcf") << QStringLiteral("UTF-8")
        << QStringList{QStringLiteral(
               "Name=سارا نیک‌پور; Company=+98-21-4455-6677 x102; Mobil=+98-912-111-2233 | "
               "دوستان | other|CATEGORIES|همکلاسی; other|CATEGORIES|خانواده")}
        << QStringList{groupCard};
    // The encoding is taken from the byte-order mark and reported as UTF-16LE.
    QTest::newRow("UTF-16 with its mark")
        << QStringLiteral("utf16.vcf") << QStringLiteral("UTF-16LE")
        << QStringList{QStringLiteral("Name=حسن احمدی; Mobil=0913 222 3344 | همسایه | ")} << QStringList();
}

void VCardFormatTest::programsSamples()
{
    QFETCH(QString, file);
    const QByteArray bytes = fixture(file);
    QVERIFY(!bytes.isEmpty());
    const ParsedContacts parsed = VCardFormat::read(bytes);
    QCOMPARE(parsed.problems, QStringList());
    // QTEST compares against the row's column of the same name.
    QTEST(parsed.encoding, "encoding");
    QStringList records;
    for (const ContactRecord& record : parsed.records)
        records << recordOf(record);
    QTEST(records, "records");
    // Only the keys are checked, not the counts. Each row names at most one key, so the unordered
    // keys() of QHash still matches.
    QTEST(parsed.skipped.keys(), "skipped");
}

// Outlook's export in the Windows Arabic code page, whose yeh is the Arabic ي: it
// comes out as the Persian ی, as it does from a CSV file in that code page.
void VCardFormatTest::outlookWindows1256()
{
    // One card mixes raw windows-1256 bytes under CHARSET, quoted-printable under CHARSET, and
    // plain ASCII numbers with no CHARSET.
    const QByteArray file =
        "BEGIN:VCARD\r\n"
        "VERSION:2.1\r\n"
        "N;CHARSET=windows-1256:\xc7\xcd\xe3\xcf\xed;\xcd\xd3\xe4\r\n"
        "FN;CHARSET=windows-1256;ENCODING=QUOTED-PRINTABLE:=CD=D3=E4=20=C7=CD=E3=CF=\r\n"
        "=ED\r\n"
        "ORG;CHARSET=windows-1256:\xd4\xd1\x98\xca\x20\xdd\xe6\xe1\xc7\xcf\x20\xd3\x81\xc7\xe5"
        "\xc7\xe4\r\n"
        "TITLE;CHARSET=windows-1256:\xe3\xcf\xed\xd1\x20\xdd\xd1\xe6\xd4\r\n"
        "TEL;WORK;VOICE:(031) 3221-4455\r\n"
        "TEL;HOME;VOICE:031 3334 5566\r\n"
        "TEL;CELL;VOICE:0913 111 2222\r\n"
        "TEL;WORK;FAX:(031) 3221-4456\r\n"
        "ADR;WORK;CHARSET=windows-1256;ENCODING=QUOTED-PRINTABLE:;;=CE=ED=C7=C8=C7=\r\n"
        "=E4=20=8D=E5=C7=D1=C8=C7=DB=20=DA=C8=C7=D3=ED=0D=0A=98=E6=8D=E5=208=A1=20=\r\n"
        "=D3=C7=CE=CA=E3=C7=E4=20=C2=DD=CA=C7=C8;=C7=D5=DD=E5=C7=E4;;8174673111;=C7=\r\n"
        "=ED=D1=C7=E4\r\n"
        "EMAIL;PREF;INTERNET:hasan.ahmadi@example.com\r\n"
        "REV:20240115T083000Z\r\n"
        "END:VCARD\r\n";
    const ParsedContacts parsed = VCardFormat::read(file);
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.encoding, QStringLiteral("windows-1256"));
    QCOMPARE(parsed.records.size(), 1);
    // TEL;WORK;VOICE fills Company and WORK;FAX fills Fax. The quoted-printable street carries a
    // CR LF pair that splits it into Ad1 and Ad2.
    QCOMPARE(columnsOf(parsed.records[0]),
             (QStringList{QStringLiteral("Name=حسن احمدی"), QStringLiteral("Home=031 3334 5566"),
                          QStringLiteral("Company=(031) 3221-4455"), QStringLiteral("Fax=(031) 3221-4456"),
                          QStringLiteral("Mobil=0913 111 2222"), QStringLiteral("City=اصفهان"),
                          QStringLiteral("Postcod=8174673111"), QStringLiteral("Ad1=خیابان چهارباغ عباسی"),
                          QStringLiteral("Ad2=کوچه 8، ساختمان آفتاب")}));
    // EMAIL;PREF;INTERNET is labelled plain EMAIL with both types dropped, and REV appears nowhere
    // among the extras.
    QCOMPARE(extrasOf(parsed.records[0]),
             (QStringList{QStringLiteral("org|ORG|شرکت فولاد سپاهان"),
                          QStringLiteral("other|TITLE|مدیر فروش"), QStringLiteral("other|ADR country|ایران"),
                          QStringLiteral("other|EMAIL|hasan.ahmadi@example.com")}));
}

// vCard 4.0 with LF line ends: numbers as tel: URIs, a name only in N, and a
// card for a business whose only name is its ORG.
void VCardFormatTest::version4TelUrisAndNames()
{
    // LF-only line ends; the second card has no FN and no N.
    const QByteArray file = "BEGIN:VCARD\n"
                            "VERSION:4.0\n"
                            "KIND:individual\n"
                            "N:نیک‌پور;سارا;;;\n"
                            "TEL;VALUE=uri;TYPE=\"cell,voice\";PREF=1:tel:+98-912-111-2233\n"
                            "TEL;VALUE=uri;TYPE=work:tel:+98-21-8877-6655\n"
                            "TEL;VALUE=uri;TYPE=home:tel:+98-21-2200-1100\n"
                            "TEL;VALUE=uri;TYPE=text:tel:+98-930-000-1111\n"
                            "BDAY:19900321\n"
                            "URL:https://example.com/sara\n"
                            "END:VCARD\n"
                            "BEGIN:VCARD\n"
                            "VERSION:4.0\n"
                            "ORG:نانوایی برکت\n"
                            "TEL;VALUE=uri;TYPE=work:tel:+98-21-5566-7788\n"
                            "END:VCARD\n";
    const ParsedContacts parsed = VCardFormat::read(file);
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.records.size(), 2);
    // With no FN, the name is built from N as given then family. The quoted TYPE list "cell,voice"
    // still reaches Mobil, and the tel: prefix is stripped from each URI value.
    QCOMPARE(
        columnsOf(parsed.records[0]),
        (QStringList{QStringLiteral("Name=سارا نیک‌پور"), QStringLiteral("Home=+98-21-2200-1100"),
                     QStringLiteral("Company=+98-21-8877-6655"), QStringLiteral("Mobil=+98-912-111-2233")}));
    // TYPE=text has no column, so that number is an extra labelled with the type in upper case.
    // BDAY and URL are kept as they stand, and KIND:individual adds nothing.
    QCOMPARE(extrasOf(parsed.records[0]),
             (QStringList{QStringLiteral("tel|TEL;TYPE=TEXT|+98-930-000-1111"),
                          QStringLiteral("other|BDAY|19900321"),
                          QStringLiteral("other|URL|https://example.com/sara")}));
    // The second card's BEGIN is the 12th LF-ended line, after the first card's 11.
    QCOMPARE(parsed.records[1].line, 12);
    QCOMPARE(columnsOf(parsed.records[1]),
             (QStringList{QStringLiteral("Name=نانوایی برکت"), QStringLiteral("Company=+98-21-5566-7788")}));
    // A card whose only name is ORG takes it as Name and still keeps it as an org extra.
    QCOMPARE(extrasOf(parsed.records[1]), QStringList{QStringLiteral("org|ORG|نانوایی برکت")});
}

// Old Mac programs end lines with CR alone: each is a line, folding still
// works, and problems name the real line.
void VCardFormatTest::carriageReturnLineEnds()
{
    // CR-ended lines: the first card takes six, so the second begins on the seventh and its group
    // code stands on the ninth. The continuation on the fourth line starts with two spaces;
    // unfolding removes one, leaving the space between the two words.
    const QByteArray file =
        "BEGIN:VCARD\rVERSION:3.0\rFN:زهرا\r  محمدی\rTEL;TYPE=CELL:0915 222 3344\rEND:VCARD\r"
        "BEGIN:VCARD\rFN:بهرام\rX-PHONEBOOK-GROUP-CODE:دو\rEND:VCARD\r";
    const ParsedContacts parsed = VCardFormat::read(file);
    // A bad group code is reported but does not drop the card: both records are still read, and a
    // card with no VERSION is accepted.
    QCOMPARE(parsed.problems,
             QStringList{QStringLiteral("line 9: the group code 'دو' is not a whole number.")});
    QCOMPARE(parsed.records.size(), 2);
    QCOMPARE(columnsOf(parsed.records[0]),
             (QStringList{QStringLiteral("Name=زهرا محمدی"), QStringLiteral("Mobil=0915 222 3344")}));
    QCOMPARE(parsed.records[1].line, 7);
}

// A secretary's card inside a card (2.1 on lines of its own, 3.0 in the value)
// is counted as skipped without ending the card around it; 2.1 base64 lines
// that are not indented still belong to their photo.
void VCardFormatTest::nestedCardsAndUnindentedBase64()
{
    // The first card's AGENT has an empty value and its card follows on lines of its own. The
    // photo's second base64 line starts at column zero, and a blank line ends the photo.
    const QByteArray file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:مدیر\r\nAGENT:\r\n"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:منشی\r\nTEL;WORK:021-1111\r\nEND:VCARD\r\n"
        "TEL;WORK:021-2222\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=GIF:R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEA\r\n"
        "AAICRAEAOw==\r\n"
        "\r\n"
        "END:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مدیر دوم\r\n"
        "AGENT:BEGIN:VCARD\\nFN:منشی دوم\\nTEL:021-3333\\nEND:VCARD\r\n"
        "END:VCARD\r\n";
    const ParsedContacts parsed = VCardFormat::read(file);
    QCOMPARE(parsed.problems, QStringList());
    // Both agents count under one key: the 2.1 card on its own lines and the 3.0 card escaped
    // inside the value.
    QCOMPARE(parsed.skipped, (QHash<QString, int>{{QStringLiteral("AGENT"), 2}}));
    QCOMPARE(parsed.records.size(), 2);
    // The nested card's FN and TEL are not taken. The outer card goes on after the nested
    // END:VCARD and gets 021-2222 as Company.
    QCOMPARE(columnsOf(parsed.records[0]),
             (QStringList{QStringLiteral("Name=مدیر"), QStringLiteral("Company=021-2222")}));
    // The photo's two base64 lines decode together: 48 characters give 36 bytes, and 12 characters
    // with == padding give 7, so 43 bytes in all.
    QCOMPARE(extrasOf(parsed.records[0]), QStringList{QStringLiteral("other|PHOTO|GIF, 43 bytes")});
    QCOMPARE(columnsOf(parsed.records[1]), QStringList{QStringLiteral("Name=مدیر دوم")});
    QCOMPARE(extrasOf(parsed.records[1]), QStringList());
}

// Some phones write a name, a number or a group in base64: they are the contact's
// texts, in the card's character set; a photo beside them is only counted.
void VCardFormatTest::base64TextsAreRead()
{
    // Three texts in base64 with three character sets: UTF-8 declared, none declared for ASCII
    // digits, and windows-1256 for the category.
    const QByteArray file =
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "FN;CHARSET=UTF-8;ENCODING=BASE64:" +
        QStringLiteral("علی رضایی").toUtf8().toBase64() +
        "\r\n"
        "TEL;CELL;ENCODING=BASE64:" +
        QByteArray("0912 111").toBase64() +
        "\r\n"
        "CATEGORIES;CHARSET=windows-1256;ENCODING=BASE64:" +
        QByteArray("\xE5\xE3\x98\xC7\xD1\xC7\xE4").toBase64() +
        "\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=GIF:R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEA\r\n"
        "AAICRAEAOw==\r\n"
        "\r\n"
        "END:VCARD\r\n";
    const ParsedContacts parsed = VCardFormat::read(file);
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.records.size(), 1);
    QCOMPARE(columnsOf(parsed.records[0]),
             (QStringList{QStringLiteral("Name=علی رضایی"), QStringLiteral("Mobil=0912 111")}));
    // The windows-1256 category comes out as the group name, so CHARSET is applied after the
    // base64 is undone.
    QCOMPARE(parsed.records[0].groupName, QStringLiteral("همکاران"));
    // The photo is only summarised by its type and decoded size, as in
    // nestedCardsAndUnindentedBase64.
    QCOMPARE(extrasOf(parsed.records[0]), QStringList{QStringLiteral("other|PHOTO|GIF, 43 bytes")});
}

void VCardFormatTest::problems_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    const QByteArray good = "BEGIN:VCARD\r\nFN:خوب\r\nEND:VCARD\r\n"; // lines 1-3
    QStringList twenty;
    for (int line = 4; line < 24; ++line)
        twenty << QStringLiteral("line %1: END:VCARD without a BEGIN:VCARD before it.").arg(line);
    // An empty file, and one with only a UTF-8 byte-order mark and blank lines, both report that
    // no contacts were found.
    QTest::newRow("empty") << QByteArray() << QStringList{QStringLiteral("the file holds no contacts.")};
    QTest::newRow("blank lines and a byte-order mark")
        << QByteArray("\xEF\xBB\xBF\r\n  \r\n\r\n")
        << QStringList{QStringLiteral("the file holds no contacts.")};
    // FN:x alone does not make a vCard: with no BEGIN:VCARD line the file is rejected as a whole.
    QTest::newRow("a CSV file") << QByteArray("Name,Home\r\nعلی,021\r\nFN:x\r\n")
                                << QStringList{QStringLiteral(
                                       "the file is not a vCard file: no line holds BEGIN:VCARD.")};
    // The problem names the line of the property whose CHARSET is unknown.
    QTest::newRow("unknown charset")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=x-no-such-set:abc\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("line 3: the character set 'x-no-such-set' is not known.")};
    // With no CHARSET the file is still taken as UTF-8, and the one stray byte is reported at its
    // line. The blank third line is counted, which puts FN on the fourth.
    QTest::newRow("a stray byte in UTF-8 without a charset")
        << QByteArray(
               "BEGIN:VCARD\r\nVERSION:2.1\r\n\r\nFN:\xe3 \xd9\x85\xd8\xb1\xdb\x8c\xd9\x85\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("line 4: the text is not valid UTF-8.")};
    // Twenty-one stray END lines give twenty listed problems and a singular closing count;
    // twenty-five give twenty and a plural count of five.
    QTest::newRow("21 problems") << good + QByteArray("END:VCARD\r\n").repeated(21)
                                 << twenty + QStringList{QStringLiteral("… and 1 more problem.")};
    QTest::newRow("25 problems") << good + QByteArray("END:VCARD\r\n").repeated(25)
                                 << twenty + QStringList{QStringLiteral("… and 5 more problems.")};
}

void VCardFormatTest::problems()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    // Only problems are checked here, whatever records came through.
    QCOMPARE(VCardFormat::read(file).problems, expected);
}

void VCardFormatTest::dialableNumbers_data()
{
    // prefix is the Pish text, typed the number as stored, and dialled what the TEL lines for
    // Home, Company and Fax must carry.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("dialled");
    // A plain number, or one with spaces and hyphens inside, gets the prefix in front.
    QTest::newRow("joined") << QStringLiteral("084") << QStringLiteral("4746454")
                            << QStringLiteral("0844746454");
    QTest::newRow("separators kept") << QStringLiteral("084") << QStringLiteral("474 64-54")
                                     << QStringLiteral("084474 64-54");
    QTest::newRow("Persian digits") << QStringLiteral("۰۸۴") << QStringLiteral("۴۷۴۶۴۵۴")
                                    << QStringLiteral("۰۸۴۴۷۴۶۴۵۴");
    // Numbers that already start with a 0 of either digit set, or with +, are left alone.
    QTest::newRow("already has the prefix")
        << QStringLiteral("084") << QStringLiteral("084-4746454") << QStringLiteral("084-4746454");
    QTest::newRow("starts with 0") << QStringLiteral("084") << QStringLiteral("(021) 8877")
                                   << QStringLiteral("(021) 8877");
    QTest::newRow("starts with Persian 0")
        << QStringLiteral("084") << QStringLiteral("۰۲۱۸۸۷۷") << QStringLiteral("۰۲۱۸۸۷۷");
    QTest::newRow("international") << QStringLiteral("084") << QStringLiteral("+98 21 8877")
                                   << QStringLiteral("+98 21 8877");
    // With no prefix nothing is added.
    QTest::newRow("no prefix") << QString() << QStringLiteral("4746454") << QStringLiteral("4746454");
    // A prefix without its leading 0 gets one: 21 dials as 021 before 22334455. A range written
    // with " - " is still left as typed.
    QTest::newRow("bare area code gets its 0")
        << QStringLiteral("21") << QStringLiteral("22334455") << QStringLiteral("02122334455");
    QTest::newRow("range as typed") << QStringLiteral("21") << QStringLiteral("22334455 - 22334466")
                                    << QStringLiteral("22334455 - 22334466");
    // The added prefix takes the number's digit set: a Persian ۰۲۱ before ASCII digits becomes
    // ASCII 021, and 21 before Persian digits becomes ۰۲۱. A number that mixes both sets is left
    // alone.
    QTest::newRow("Persian prefix, ASCII number")
        << QStringLiteral("۰۲۱") << QStringLiteral("88776600") << QStringLiteral("02188776600");
    QTest::newRow("ASCII prefix, Persian number")
        << QStringLiteral("21") << QStringLiteral("۸۸۷۷۶۶۰۰") << QStringLiteral("۰۲۱۸۸۷۷۶۶۰۰");
    QTest::newRow("number in mixed digit sets")
        << QStringLiteral("021") << QStringLiteral("۸۸۷۷6600") << QStringLiteral("۸۸۷۷6600");
    // An extension, a list after a slash, a number that already starts with the prefix's digits
    // after its 0, and a prefix that is not only digits all leave the number as typed.
    QTest::newRow("extension") << QStringLiteral("021") << QStringLiteral("88776600 x12")
                               << QStringLiteral("88776600 x12");
    QTest::newRow("list") << QStringLiteral("021") << QStringLiteral("88776600/1")
                          << QStringLiteral("88776600/1");
    QTest::newRow("area code typed already")
        << QStringLiteral("084") << QStringLiteral("844746454") << QStringLiteral("844746454");
    QTest::newRow("prefix not only digits")
        << QStringLiteral("+98 21") << QStringLiteral("88776600") << QStringLiteral("88776600");
}

// Home, Company and Fax are dialled with the prefix; the mobile never is; our
// own reader restores the typed text, a phone sees the dialled one.
void VCardFormatTest::dialableNumbers()
{
    QFETCH(QString, prefix);
    QFETCH(QString, typed);
    QFETCH(QString, dialled);
    const ContactRecord record =
        contact({QStringLiteral("Name"), QStringLiteral("کاظم"), QStringLiteral("Pish"), prefix,
                 QStringLiteral("Home"), typed, QStringLiteral("Company"), typed, QStringLiteral("Fax"),
                 typed, QStringLiteral("Mobil"), typed});
    // Writes one card whose four phone columns hold the same typed text, so every TEL line is
    // checked against the same row.
    const QByteArray file = VCardFormat::write({record});
    // Home, Company and Fax are written as TEL types HOME, WORK and FAX with the dialled number.
    // An X-PHONEBOOK-TYPED line keeping the typed text is present exactly when the two differ.
    for (const QString& type : {QStringLiteral("HOME"), QStringLiteral("WORK"), QStringLiteral("FAX")}) {
        QVERIFY2(file.contains((QStringLiteral("\r\nTEL;TYPE=%1:%2\r\n").arg(type, dialled)).toUtf8()), file);
        QCOMPARE(file.contains((QStringLiteral("\r\nX-PHONEBOOK-TYPED-%1:%2\r\n").arg(type, typed)).toUtf8()),
                 dialled != typed);
    }
    // The mobile is always written as typed, with no TYPED line.
    QVERIFY(file.contains((QStringLiteral("\r\nTEL;TYPE=CELL:") + typed + QStringLiteral("\r\n")).toUtf8()));
    QVERIFY(!file.contains("X-PHONEBOOK-TYPED-CELL"));

    // Reading our own output restores every column, Pish and the typed numbers included. value(0)
    // gives an empty record if nothing was read, so that case fails as a comparison.
    const ParsedContacts ours = VCardFormat::read(file);
    QCOMPARE(ours.problems, QStringList());
    QCOMPARE(columnsOf(ours.records.value(0)), columnsOf(record));

    // Drops each line that starts with X-PHONEBOOK. split('\n') leaves the '\r' on each line, so
    // CRLF ends survive, and the last empty piece adds one trailing newline.
    QByteArray asPhoneSeesIt;
    for (const QByteArray& line : file.split('\n'))
        if (!line.startsWith("X-PHONEBOOK"))
            asPhoneSeesIt += line + '\n';
    const ContactRecord phone = VCardFormat::read(asPhoneSeesIt).records.value(0);
    // Without the TYPED lines the reader has only the TEL values, so the three fixed columns come
    // back dialled and the mobile as typed.
    QCOMPARE(phone.text(QStringLiteral("Home")), dialled);
    QCOMPARE(phone.text(QStringLiteral("Company")), dialled);
    QCOMPARE(phone.text(QStringLiteral("Fax")), dialled);
    QCOMPARE(phone.text(QStringLiteral("Mobil")), typed);
}

void VCardFormatTest::structuredName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("structured");
    // The whole name goes into N's given slot, with the family and other slots empty.
    QTest::newRow("given and family") << QStringLiteral("علی رضایی") << QStringLiteral(";علی رضایی;;;");
    // N trims the outer spaces but keeps the double space inside; the name read back is still
    // compared with the untrimmed text.
    QTest::newRow("title and blanks inside")
        << QStringLiteral(" دکتر حسین  محمدی ") << QStringLiteral(";دکتر حسین  محمدی;;;");
    QTest::newRow("one word") << QStringLiteral("رضا") << QStringLiteral(";رضا;;;");
    // A comma and a semicolon are escaped with a backslash inside N's component.
    QTest::newRow("separators escaped")
        << QStringLiteral("Smith, Jo; Jr") << QStringLiteral(";Smith\\, Jo\\; Jr;;;");
    // An empty name still writes an N line of four bare separators.
    QTest::newRow("empty") << QString() << QStringLiteral(";;;;");
}

// N lets a phone show the whole name as typed, no family name guessed; FN brings it back exactly.
void VCardFormatTest::structuredName()
{
    QFETCH(QString, name);
    QFETCH(QString, structured);
    const QByteArray file = VCardFormat::write({contact({QStringLiteral("Name"), name})});
    // QVERIFY2 prints the whole written file when the line is missing.
    QVERIFY2(file.contains((QStringLiteral("\r\nN:") + structured + QStringLiteral("\r\n")).toUtf8()), file);
    QCOMPARE(VCardFormat::read(file).records.value(0).text(QStringLiteral("Name")), name);
}

void VCardFormatTest::streetLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("street");
    QTest::addColumn<bool>("keptAside");
    // street is the ADR street component as written, with lines joined by the \n escape; keptAside
    // says whether an X-PHONEBOOK-STREET line is also written.
    QTest::newRow("three lines") << QStringList{QStringLiteral("کوچه ۱۲"), QStringLiteral("پلاک ۳۴"),
                                                QStringLiteral("طبقه ۲")}
                                 << QStringLiteral("کوچه ۱۲\\nپلاک ۳۴\\nطبقه ۲") << false;
    // Empty trailing lines are left out of the street and need nothing extra to come back.
    QTest::newRow("empty lines at the end left out")
        << QStringList{QStringLiteral("خیابان بالا"), QString(), QString()} << QStringLiteral("خیابان بالا")
        << false;
    QTest::newRow("comma inside a line") << QStringList{QStringLiteral("بلوار, دانشجو"), QString(), QString()}
                                         << QStringLiteral("بلوار\\, دانشجو") << false;
    // An empty line between two others is written as an empty escaped line, and the extra property
    // is still written.
    QTest::newRow("empty line between") << QStringList{QStringLiteral("الف"), QString(), QStringLiteral("ج")}
                                        << QStringLiteral("الف\\n\\nج") << true;
    // A break typed inside Ad1 gives the same street as Ad1 and Ad2 holding one word each, so the
    // columns could not be told apart without X-PHONEBOOK-STREET.
    QTest::newRow("break inside a line") << QStringList{QStringLiteral("کوچه\nدوم"), QString(), QString()}
                                         << QStringLiteral("کوچه\\nدوم") << true;
    // A last line holding only a space is dropped from the street, so it too is kept aside.
    QTest::newRow("blank line at the end")
        << QStringList{QStringLiteral("الف"), QString(), QStringLiteral(" ")} << QStringLiteral("الف")
        << true;
}

// ADR's street holds the lines one to a line, as phones write them; where that
// would not bring each line back to its column, our own property keeps them.
void VCardFormatTest::streetLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, street);
    QFETCH(bool, keptAside);
    const ContactRecord record =
        contact({QStringLiteral("Name"), QStringLiteral("نشانی"), QStringLiteral("Ad1"), lines[0],
                 QStringLiteral("Ad2"), lines[1], QStringLiteral("Ad3"), lines[2], QStringLiteral("City"),
                 QStringLiteral("قم")});
    const QByteArray file = VCardFormat::write({record});
    // City fills ADR's locality; region, postcode and country stay empty.
    QVERIFY2(file.contains(
                 (QStringLiteral("\r\nADR;TYPE=HOME:;;") + street + QStringLiteral(";قم;;;\r\n")).toUtf8()),
             file);
    QCOMPARE(file.contains("\r\nX-PHONEBOOK-STREET:"), keptAside);
    // Whether or not the street is kept aside, reading gives every address column back.
    QCOMPARE(columnsOf(VCardFormat::read(file).records.value(0)), columnsOf(record));
}

// Phones and address books show the factory as the company; our own reader
// takes it back once, not again as an organisation besides.
void VCardFormatTest::factoryAsOrganisation()
{
    // A Factory text with a semicolon is written as ORG with the semicolon escaped.
    const QByteArray file =
        VCardFormat::write({contact({QStringLiteral("Name"), QStringLiteral("رضا"), QStringLiteral("Factory"),
                                     QStringLiteral("سیمان; ایلام")})});
    QVERIFY2(file.contains("\r\nORG:سیمان\\; ایلام\r\n"), file);
    const ContactRecord ours = VCardFormat::read(file).records.value(0);
    // Read with its X-PHONEBOOK lines, the ORG comes back as Factory and adds no org extra.
    QCOMPARE(ours.text(QStringLiteral("Factory")), QStringLiteral("سیمان; ایلام"));
    QCOMPARE(extrasOf(ours), QStringList());

    // Same stripping as in dialableNumbers: without the X-PHONEBOOK lines the ORG is read as an
    // organisation extra, unescaped.
    QByteArray asPhoneSeesIt;
    for (const QByteArray& line : file.split('\n'))
        if (!line.startsWith("X-PHONEBOOK"))
            asPhoneSeesIt += line + '\n';
    QCOMPARE(extrasOf(VCardFormat::read(asPhoneSeesIt).records.value(0)),
             QStringList{QStringLiteral("org|ORG|سیمان; ایلام")});
}

// Whatever write gives, read gives back: every column, the group and its code.
void VCardFormatTest::roundTrip()
{
    // The first record packs values that test escaping: a comma, a semicolon, a real line break, a
    // literal backslash-n with spaces around it, and Arabic-Indic digits. The others hold only
    // Ad3, only Ad2 with a break, and nothing at all.
    QList<ContactRecord> records{
        contact({QStringLiteral("Name"),    QStringLiteral("نرگس امینی"),
                 QStringLiteral("Home"),    QStringLiteral("4746454"),
                 QStringLiteral("Company"), QStringLiteral("32 21, 44"),
                 QStringLiteral("Fax"),     QStringLiteral("084;1"),
                 QStringLiteral("Mobil"),   QStringLiteral("٠٩١٢٣٤٥٦٧٨٩"),
                 QStringLiteral("City"),    QStringLiteral("ایلام"),
                 QStringLiteral("Factory"), QStringLiteral("کارخانه، سیمان"),
                 QStringLiteral("Pish"),    QStringLiteral("084"),
                 QStringLiteral("Postcod"), QStringLiteral("69311-12345"),
                 QStringLiteral("Ad1"),     QStringLiteral("بلوار, دانشجو"),
                 QStringLiteral("Ad2"),     QStringLiteral("کوچه\nدوم"),
                 QStringLiteral("Ad3"),     QStringLiteral(" \\n پلاک; ۴ ")}),
        contact({QStringLiteral("Name"), QStringLiteral("فقط نشانی سوم"), QStringLiteral("Ad3"),
                 QStringLiteral("طبقه ۲")}),
        contact({QStringLiteral("Name"), QStringLiteral("تنها خط دوم"), QStringLiteral("Ad2"),
                 QStringLiteral("خط دو\nخط سه")}),
        ContactRecord{},
    };
    // The group name carries an Arabic comma, quotes and a semicolon. Codes 12 and 0 must both
    // survive, with 0 kept apart from the absent code of the other two records.
    records[0].groupName = QStringLiteral("همکاران، \"اداره\"; ۲");
    records[0].groupCode = 12;
    records[1].groupCode = 0;
    // Write, then read, with no problems and no skipped properties; the empty record must still
    // come back as a record of its own.
    const ParsedContacts parsed = VCardFormat::read(VCardFormat::write(records));
    QCOMPARE(parsed.problems, QStringList());
    QCOMPARE(parsed.skipped, (QHash<QString, int>()));
    QCOMPARE(parsed.records.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(columnsOf(parsed.records[i]), columnsOf(records[i]));
        QCOMPARE(parsed.records[i].groupName, records[i].groupName);
        QCOMPARE(parsed.records[i].groupCode, records[i].groupCode);
        // Everything written lands in a column or the group again, so no extra is left over.
        QCOMPARE(extrasOf(parsed.records[i]), QStringList());
    }
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication. The tst_vcardformat.moc include
// after it is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(VCardFormatTest)
#include "tst_vcardformat.moc"
