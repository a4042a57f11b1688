#include "tests/support/TestDatabase.h"
#include "widgets/FontSubstitution.h"

#include <QFontInfo>
#include <QProcess>
#include <QtTest>

// phonebook-tool print, run as a user runs it: on a machine without a display, from a
// folder whose own dbphone.mdb is not the database named on the command line. The PDFs
// are read back with poppler's pdfinfo, pdftotext and pdffonts.
class PrintCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsLayout_data();
    void printsLayout();
    void printsInTheProgramsFace();
    void textLayerHoldsStoredText_data();
    void textLayerHoldsStoredText();
    void refuses_data();
    void refuses();

private:
    struct Run
    {
        int status;
        QString output;
    };
    Run runTool(const QStringList& arguments) const;
    // The lines of a PDF's text, each compact.
    static QStringList pdfLines(const QString& pdf);
    // A text as compared: pdftotext's direction marks and every blank taken out
    // (poppler moves a blank beside a Latin word or a «،» in a Persian line).
    static QString compact(const QString& text);

    std::unique_ptr<TestDatabase> m_db;
    QString m_printed; // the database the tool prints from
    int m_agencyRow = 0;
    QStringList m_knownNames;
};

namespace {

const QString Bahram = QStringLiteral("بهرام رضایی");
const QString Hasan = QStringLiteral("حسن موسوی"); // twice in group 1, told apart by their streets
const QString Leila = QStringLiteral("لیلا کریمی");
const QString Parviz = QStringLiteral("پرویز احمدی");
const QString Golareh = QStringLiteral("گلاره نوری");
const QString Changiz = QStringLiteral("چنگیز صالحی");
const QString Zhaleh = QStringLiteral("ژاله امینی");
const QString Kaveh = QStringLiteral("کاوه نادری");
const QString Mina = QStringLiteral("مینا شریفی");
// Only in the dbphone.mdb of the tool's working folder.
const QString Intruder = QStringLiteral("نفوذی ناخوانده");
const QString Street1 = QStringLiteral("خیابان آزادی");
const QString Street2 = QStringLiteral("خیابان انقلاب");
// Row 12, whose second address line is too long for the envelope's slot to hold the name too.
const QString Addressee = QStringLiteral("مهندس علیرضا نیک‌پور");
const QString LongAddressLine = QStringLiteral("کوچهٔ شهید احمدی، پلاک ۱۲، طبقهٔ دوم، واحد ۵، روبه‌روی "
                                               "پارک "
                                               "لاله، جنب مسجد جامع،");
// A contact whose printed texts are searched for in the PDF's text layer: a
// name with Latin letters, numbers in Persian digits.
const QString Agency = QStringLiteral("شرکت Sony ایران (نمایندگی)");
const QString AgencyGroup = QStringLiteral("نمایندگی‌های فروش");
const QString AgencyStreet = QStringLiteral("خیابان ولیعصر، پلاک ۱۲، طبقهٔ دوم");
const QString AgencyLane = QStringLiteral("کوچهٔ نیک‌پور");
const QString AgencyPostcode = QStringLiteral("۱۴۳۳۵-۱۸۷");
const QString AgencyMobile = QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹");
const QString AgencyHome = QStringLiteral("۸۸۷۷۶۶۵۵");

} // namespace

void PrintCommandTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed");
    m_db = std::make_unique<TestDatabase>();
    TestDatabase& db = *m_db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addGroup(2, QStringLiteral("همکاران"));
    db.addGroup(3, QStringLiteral("O'Reilly"));
    db.addGroup(4, QStringLiteral("پرکننده"));
    db.addGroup(5, QStringLiteral("خالی"));
    db.addGroup(6, AgencyGroup);
    // Code, Name, then Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1.
    const QString tehran = QStringLiteral("تهران");
    db.addContact(1, Bahram, {"1111", "", "", "", tehran, "", "", "", QStringLiteral("خیابان ولی عصر")});
    db.addContact(1, Hasan, {"2222", "", "", "0912001", tehran, "", "", "", Street1});
    db.addContact(1, Leila, {"3333", "", "", "", tehran, "", "", "", QStringLiteral("خیابان شریعتی")});
    db.addContact(1, Hasan, {"4444", "", "", "0912002", tehran, "", "", "", Street2});
    for (const QString& name : {Parviz, Golareh, Changiz, Zhaleh, Kaveh, Mina})
        db.addContact(2, name);
    db.addContact(3, QStringLiteral("O'Brien"));
    db.addContact(4, Addressee,
                  {"", "", "", "", QStringLiteral("اصفهان"), "", "", "", QStringLiteral("خیابان چهارباغ"),
                   LongAddressLine});
    // Enough more contacts for a second page of the contact list (46 rows a page).
    for (int i = 1; i <= 40; ++i)
        db.addContact(4, QStringLiteral("یکتا %1").arg(i));
    db.addContact(6, Agency,
                  {AgencyHome, "", "", AgencyMobile, QStringLiteral("اصفهان"), "", "", AgencyPostcode,
                   AgencyStreet, AgencyLane});
    m_agencyRow = 53; // Row counts the contacts in the order they were added
    // The faces the program resolves its layouts' fonts to, for comparing.
    FontSubstitution::install();
    m_knownNames = {Bahram, Hasan, Leila, Parviz, Golareh, Changiz, Zhaleh, Kaveh, Mina, Intruder};

    // The tool gets a copy under a name of its own; the working folder's dbphone.mdb
    // then gets a contact the copy lacks.
    QVERIFY(QDir(db.folder()).mkdir(QStringLiteral("copy")));
    m_printed = db.folder() + QStringLiteral("/copy/numbers.db");
    db.exec(QStringLiteral("VACUUM INTO '%1'").arg(m_printed));
    db.addContact(2, Intruder);
}

PrintCommandTest::Run PrintCommandTest::runTool(const QStringList& arguments) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    tool.setProcessEnvironment(environment);
    tool.setWorkingDirectory(m_db->folder());
    tool.start(QStringLiteral(PHONEBOOK_TOOL), QStringList{QStringLiteral("print")} + arguments);
    if (!tool.waitForFinished(60000))
        return {-1, QStringLiteral("timed out")};
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())};
}

QString PrintCommandTest::compact(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        const bool directionMark = c == QChar(0x200B) || c == QChar(0x200E) || c == QChar(0x200F) ||
                                   (c >= QChar(0x202A) && c <= QChar(0x202E)) ||
                                   (c >= QChar(0x2066) && c <= QChar(0x2069));
        if (!directionMark && !c.isSpace())
            result += c;
    }
    return result;
}

QStringList PrintCommandTest::pdfLines(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n'))
        lines << compact(line);
    return lines;
}

void PrintCommandTest::printsLayout_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("pages");
    // Every contact name of the fixture the PDF holds, in the order it holds them;
    // O'Brien and the fillers aside.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QStringList brien{QStringLiteral("O'Brien")};
    // Persian order: پ after ب, چ after ج, ژ after ز, گ after ک.
    QTest::newRow("list, every contact by name")
        << QStringList{"list", "DB", "OUT"} << 2
        << QStringList{Bahram, Parviz, Changiz, Hasan, Hasan, Zhaleh, Kaveh, Golareh, Leila, Mina} << brien
        << QStringList();
    QTest::newRow("list, name search")
        << QStringList{"list", "DB", "OUT", "--name", "ه"} << 1 << QStringList{Bahram, Zhaleh, Kaveh, Golareh}
        << QStringList() << (brien + QStringList{QStringLiteral("یکتا")});
    // Typed with the Arabic kaf and yeh, as from an Arabic keyboard.
    QTest::newRow("list, name search, Arabic letters")
        << QStringList{"list", "DB", "OUT", "--name", QStringLiteral("كري")} << 1 << QStringList{Leila}
        << QStringList() << brien;
    QTest::newRow("list, name search with a quote")
        << QStringList{"list", "DB", "OUT", "--name", "O'B"} << 1 << QStringList() << brien << QStringList();
    QTest::newRow("list, group-name search")
        << QStringList{"list", "DB", "OUT", QStringLiteral("--group=همکار")} << 1
        << QStringList{Parviz, Changiz, Zhaleh, Kaveh, Golareh, Mina} << QStringList() << brien;
    QTest::newRow("list, group-name search with a quote")
        << QStringList{"list", "DB", "OUT", "--group", "O'R"} << 1 << QStringList() << brien << QStringList();
    // Were the quotes not doubled, these would end the literal and match every contact.
    QTest::newRow("list, name that would end the literal")
        << QStringList{"list", "DB", "OUT", "--name", "%') or ('1'='1"} << 1 << QStringList() << QStringList()
        << brien;
    QTest::newRow("list, group name that would end the literal")
        << QStringList{"list", "DB", "OUT", "--group", "%') or ('1'='1"} << 1 << QStringList()
        << QStringList() << brien;

    // The envelope prints the name after the second address line, on one line.
    // Rows 2 and 4 share group and name; only their streets and mobiles differ.
    QTest::newRow("envelope, first look-alike")
        << QStringList{"envelope", "DB", "OUT", "--row", "2"} << 1 << QStringList()
        << QStringList{Hasan, Street1, "0912001"} << QStringList{Street2, "0912002"};
    QTest::newRow("envelope, second look-alike")
        << QStringList{"envelope", "DB", "OUT", "--row", "4"} << 1 << QStringList()
        << QStringList{Hasan, Street2, "0912002"} << QStringList{Street1, "0912001"};
    QTest::newRow("envelope, another contact") << QStringList{"envelope", "DB", "OUT", "--row", "3"} << 1
                                               << QStringList() << QStringList{Leila} << QStringList{Hasan};
    QTest::newRow("envelope, long second address line")
        << QStringList{"envelope", "DB", "OUT", "--row", "12"} << 1 << QStringList() << QStringList{Addressee}
        << QStringList{Hasan};

    // Five address blocks a page, in the stored order.
    QTest::newRow("group sheet, first group")
        << QStringList{"group", "DB", "OUT", "--code", "1"} << 1 << QStringList{Bahram, Hasan, Leila, Hasan}
        << QStringList{Street1, Street2} << brien;
    QTest::newRow("group sheet, a later group")
        << QStringList{"group", "DB", "OUT", "--code", "2"} << 2
        << QStringList{Parviz, Golareh, Changiz, Zhaleh, Kaveh, Mina} << QStringList() << brien;
    QTest::newRow("group sheet, group without contacts")
        << QStringList{"group", "DB", "OUT", "--code", "5"} << 1 << QStringList() << QStringList() << brien;
}

void PrintCommandTest::printsLayout()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, pages);
    QFETCH(QStringList, names);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("نتیجه.pdf"));
    arguments.replaceInStrings(QStringLiteral("DB"), m_printed);
    arguments.replace(2, pdf);

    const Run run = runTool(arguments);
    QVERIFY2(run.status == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(pages == 1 ? QStringLiteral("1 page written")
                                            : QStringLiteral("%1 pages written").arg(pages)),
             qPrintable(run.output));

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished());
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    QVERIFY2(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages)).match(infoText).hasMatch(),
             qPrintable(infoText));

    const QStringList lines = pdfLines(pdf);
    QStringList knownKeys;
    for (const QString& name : std::as_const(m_knownNames))
        knownKeys << compact(name);
    QStringList found;
    for (const QString& line : lines) {
        if (knownKeys.contains(line))
            found << line;
    }
    QStringList expected;
    for (const QString& name : std::as_const(names))
        expected << compact(name);
    QCOMPARE(found, expected);
    const QString all = lines.join(QString());
    for (const QString& text : std::as_const(present))
        QVERIFY2(all.contains(compact(text)), qPrintable(text));
    for (const QString& text : std::as_const(absent))
        QVERIFY2(!all.contains(compact(text)), qPrintable(text));
}

void PrintCommandTest::printsInTheProgramsFace()
{
    // A Latin name and the Persian column headings, no numbers: each text is in the face
    // the program resolves the list's Mitra to. Left unresolved, the Latin letters would
    // print in the system's default face.
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    const Run run =
        runTool({QStringLiteral("list"), m_printed, pdf, QStringLiteral("--name"), QStringLiteral("O'B")});
    QVERIFY2(run.status == 0, qPrintable(run.output));
    const QString family = QFontInfo(QFont(QStringLiteral("Mitra"), 12)).family().remove(u' ');
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(fonts.waitForFinished());
    const QStringList lines =
        QString::fromUtf8(fonts.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 2); // two lines of headings, then a line a font
    // A font embedded in part has a tag of six capitals and a plus before its name.
    const QRegularExpression subsetTag(QStringLiteral("^[A-Z]{6}\\+"));
    for (const QString& font : lines.mid(2))
        QVERIFY2(QString(font).remove(subsetTag).startsWith(family),
                 qPrintable(family + QStringLiteral(": ") + font));
}

void PrintCommandTest::textLayerHoldsStoredText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("terms");
    // Parts of the texts that poppler reads back in stored order: whole words,
    // the lam-alef ligature, a mark over its letter and the half-space. Left
    // out is what poppler reorders itself: it reads a Latin word, a digit or a
    // «،» or «:» together with the blank to its left on the page, so the blank
    // moves to its other side.
    const QString name = QStringLiteral("ایران (نمایندگی)");
    const QString city = QStringLiteral("اصفهان");
    const QString street = QStringLiteral("خیابان ولیعصر");
    QTest::newRow("contact list") << QStringList{"list", "DB", "OUT", "--name", "Sony"}
                                  << QStringList{name, city, AgencyHome, AgencyMobile, AgencyPostcode};
    const QString lane = AgencyLane;
    const QString floor = QStringLiteral("پلاک");
    const QString storey = QStringLiteral("طبقهٔ دوم");
    QTest::newRow("envelope") << QStringList{"envelope", "DB", "OUT", "--row", QString::number(m_agencyRow)}
                              << QStringList{name,           city,         street,
                                             lane,           floor,        storey,
                                             AgencyPostcode, AgencyMobile, QStringLiteral("صندوق پستی")};
    QTest::newRow("envelope of a long address line")
        << QStringList{"envelope", "DB", "OUT", "--row", "12"}
        << QStringList{Addressee, QStringLiteral("کوچهٔ شهید احمدی"),
                       QStringLiteral("روبه‌روی پارک")};
    QTest::newRow("group sheet") << QStringList{"group", "DB", "OUT", "--code", "6"}
                                 << QStringList{name,  city,   street,         lane,
                                                floor, storey, AgencyPostcode, QStringLiteral("تلفن")};
}

void PrintCommandTest::textLayerHoldsStoredText()
{
    // What a PDF viewer searches: the text as stored, its letters in their plain
    // forms and its digits Persian, each text whole.
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, terms);
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("text.pdf"));
    arguments.replaceInStrings(QStringLiteral("DB"), m_printed);
    arguments.replace(2, pdf);
    const Run run = runTool(arguments);
    QVERIFY2(run.status == 0, qPrintable(run.output));

    QProcess extract;
    extract.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished());
    QString text = QString::fromUtf8(extract.readAllStandardOutput());
    text.remove(QRegularExpression(
        QStringLiteral("[\\x{200B}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& term : std::as_const(terms))
        QVERIFY2(text.contains(term), qPrintable(term + QStringLiteral(" not in: ") + text));
    for (const QChar c : std::as_const(text)) {
        const bool presentationForm =
            (c >= QChar(0xFB50) && c <= QChar(0xFDFF)) || (c >= QChar(0xFE70) && c <= QChar(0xFEFF));
        const bool arabicIndicDigit = c >= QChar(0x0660) && c <= QChar(0x0669);
        QVERIFY2(
            !presentationForm && !arabicIndicDigit,
            qPrintable(QStringLiteral("U+%1 in: %2").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(text)));
    }
}

void PrintCommandTest::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown layout") << QStringList{"poster", "DB", "OUT"} << "unknown layout 'poster'";
    QTest::newRow("no output named") << QStringList{"list", "DB"} << "takes a layout, DB and OUT.pdf";
    QTest::newRow("missing value") << QStringList{"list", "DB", "OUT", "--name"} << "Missing value";
    QTest::newRow("name and group") << QStringList{"list", "DB", "OUT", "--name", "a", "--group", "b"}
                                    << "cannot be used together";
    QTest::newRow("unknown option") << QStringList{"list", "DB", "OUT", "--colour", "red"}
                                    << "Unknown option";
    QTest::newRow("option of another layout")
        << QStringList{"list", "DB", "OUT", "--code", "1"} << "--code does not apply to print list";
    QTest::newRow("envelope without row") << QStringList{"envelope", "DB", "OUT"} << "needs --row N";
    QTest::newRow("row not a number")
        << QStringList{"envelope", "DB", "OUT", "--row", "2x"} << "--row takes a whole number, not '2x'";
    QTest::newRow("group without code") << QStringList{"group", "DB", "OUT"} << "needs --code N";
    QTest::newRow("code not a number")
        << QStringList{"group", "DB", "OUT", "--code", "1.5"} << "--code takes a whole number";
    QTest::newRow("missing database") << QStringList{"list", "DIR/none.db", "OUT"} << "Could not find file";
    QTest::newRow("no such row") << QStringList{"envelope", "DB", "OUT", "--row", "999"}
                                 << "no contact has row 999";
    QTest::newRow("no such group") << QStringList{"group", "DB", "OUT", "--code", "99"}
                                   << "no group has code 99";
    QTest::newRow("existing output") << QStringList{"list", "DB", "DIR/taken.pdf"} << "already exists";
    QTest::newRow("output folder missing")
        << QStringList{"envelope", "DB", "DIR/none/out.pdf", "--row", "1"} << "Cannot create";
}

void PrintCommandTest::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir out;
    const QByteArray taken("not to be replaced");
    {
        QFile file(out.filePath(QStringLiteral("taken.pdf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(taken);
    }
    arguments.replaceInStrings(QStringLiteral("DB"), m_printed)
        .replaceInStrings(QStringLiteral("OUT"), out.filePath(QStringLiteral("out.pdf")))
        .replaceInStrings(QStringLiteral("DIR"), out.path());

    const Run run = runTool(arguments);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.output.contains(message), qPrintable(run.output));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("taken.pdf")});
    QFile file(out.filePath(QStringLiteral("taken.pdf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), taken);
}

QTEST_MAIN(PrintCommandTest)
#include "tst_printcommand.moc"
