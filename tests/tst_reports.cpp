/*
 * Builds the three printed layouts (the contact list RepList, the group address sheet RepGroup and
 * the envelope Report) from a freshly seeded store, and checks the ReportPage lists they return.
 * The checks cover each PlacedText's name, box in millimetres, lines, frame and direction, and
 * where the dataset's cursor is left. Some tests print the pages to PDF and read them back with
 * pdftotext and pdfinfo to check the glyph order, page count and margins. Others drive
 * ReportPreview for paging, saving, printing and sizing. Each test first builds a TestProgram and
 * opens the DM queries, because the reports read the queries' current rows. cleanup drops the
 * program after every test.
 */
#include "data/SenderAddress.h"
#include "data/UnitDM.h"
#include "reports/UnitRepList.h"
#include "reports/UnitReport.h"
#include "reports/UnitrepGroup.h"
#include "reports/engine/ReportPreview.h"
#include "store/BidiText.h"
#include "store/QueryDataset.h"
#include "tests/support/ModalRun.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "tests/support/VisualOrder.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/PrintDialog.h"
#include "widgets/ProgressBox.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <optional>
#include <tuple>

// The three printed layouts: pages, the place of their texts in
// millimetres, what fits a box, and the dataset's row after a build.
class ReportsTest : public QObject
{
    Q_OBJECT

private:
    // Owns the program whose seeded store the DM queries and the reports read. Assigning a new one
    // replaces the previous program, and cleanup releases it after each test or data row.
    std::unique_ptr<TestProgram> m_program;

    // Seeds group 1 with contactsInGroupOne contacts and leaves group 2 empty, then opens the
    // queries. Names carry a three-digit zero-padded number, so name order matches number order.
    // For example, i = 7 gives a name ending "007", home "021-7", company "887" and mobile
    // "09127". The fields follow the store's order: Home, Company, Fax, Mobil, City, Factory,
    // Pish, Postcod, Ad1, Ad2, Ad3. A non-empty longName adds one more contact with only a name.
    void startWith(int contactsInGroupOne, const QString& longName = {})
    {
        m_program = std::make_unique<TestProgram>([&](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addGroup(2, QStringLiteral("خالی"));
            // Starts at 1, so zero contacts leaves group 1 without rows, and the numbers 1..N
            // appear in the names.
            for (int i = 1; i <= contactsInGroupOne; ++i)
                store.addContact(1, QStringLiteral("مخاطب %1").arg(i, 3, 10, QLatin1Char('0')),
                                 {QStringLiteral("021-%1").arg(i), QStringLiteral("88%1").arg(i), QString(),
                                  QStringLiteral("0912%1").arg(i), QStringLiteral("تهران"), QString(),
                                  QStringLiteral("021"), QStringLiteral("1234567890"),
                                  QStringLiteral("خیابان %1").arg(i), QStringLiteral("کوچه دوم"),
                                  QStringLiteral("پلاک ۷")});
            if (!longName.isEmpty())
                store.addContact(1, longName);
        });
        // The search query feeds the contact list, and the master query walks the groups.
        DM->QuerySearch->setActive(true);
        DM->QueryMaster->setActive(true);
        // Closing and reopening the detail query opens it afresh against the master's current row,
        // the first group. This is the state the group sheet and the group envelope read from.
        DM->QueryDetail->setActive(false);
        DM->QueryDetail->setActive(true);
    }

    // Returns a copy of the nth text with this name, in page order. nth counts only matching
    // texts, because the decrement runs only after the name test succeeds. For example, nth = 1
    // skips the first match (1 becomes 0) and returns the second. With fewer than nth + 1 matches
    // it returns nullopt, so callers that dereference it assume the text exists.
    static std::optional<PlacedText> find(const ReportPage& page, const QString& name, int nth = 0)
    {
        for (const PlacedText& text : page.texts()) {
            if (text.name == name && nth-- == 0)
                return text;
        }
        return std::nullopt;
    }

    static bool near(const QRectF& actual, const QRectF& expected)
    {
        // A tolerance of 0.1 mm on each of x, y, width and height absorbs rounding in the layout
        // arithmetic. The expected boxes are given to two decimals.
        auto close = [](double a, double b) { return std::abs(a - b) <= 0.1; };
        return close(actual.x(), expected.x()) && close(actual.y(), expected.y()) &&
               close(actual.width(), expected.width()) && close(actual.height(), expected.height());
    }

    // A word of a PDF page as pdftotext finds it, in the letters it was typed with.
    struct PdfWord
    {
        QString text;
        // left, top and right are in PDF points, as pdftotext -bbox reports them. A word's bottom
        // edge is not kept because only line membership and horizontal order are compared.
        double left;
        double top;
        double right;
    };

    // Runs pdftotext with -bbox and "-" so the word boxes come back on standard output as markup.
    // Each word element then yields its xMin, yMin, xMax and text.
    static QList<PdfWord> pdfWords(const QString& pdf)
    {
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        reader.waitForFinished();
        // Static, so the pattern is compiled once for all calls. Capture 4 is the word text, and
        // captures 1 to 3 are its left, top and right.
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
        QList<PdfWord> words;
        for (const QRegularExpressionMatch& match :
             word.globalMatch(QString::fromUtf8(reader.readAllStandardOutput()))) {
            // NFKC folds joined presentation-form letters back to the plain letters, and stripping
            // direction marks leaves the text as typed. Tests can then search for letters as they
            // appear in the source strings.
            const QString text =
                BidiText::withoutDirectionMarks(match.captured(4).normalized(QString::NormalizationForm_KC));
            words.append({text, match.captured(1).toDouble(), match.captured(2).toDouble(),
                          match.captured(3).toDouble()});
        }
        return words;
    }

    // The window deletes itself on close because of WA_DeleteOnClose. Callers must close it and
    // must not use the pointer afterwards. The returned window is shown and not modal.
    static ReportPreview* openPreview(const QList<ReportPage>& pages)
    {
        auto* preview = new ReportPreview(pages);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->show();
        return preview;
    }

private slots:
    // Runs after every test function and every data row, so no test sees another's store or query
    // state.
    void cleanup() { m_program.reset(); }

    // A page holds 46 rows. With 46 contacts the single page is full, 47 spill one row onto a
    // second page, and 92 fill two pages exactly.
    void contactListPagesHold46Rows_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("rowsOnLastPage");
        QTest::newRow("46") << 46 << 1 << 46;
        QTest::newRow("47") << 47 << 2 << 1;
        QTest::newRow("92") << 92 << 2 << 46;
    }

    void contactListPagesHold46Rows()
    {
        QFETCH(int, contacts);
        QFETCH(int, pages);
        QFETCH(int, rowsOnLastPage);
        startWith(contacts);
        const QList<ReportPage> built = RepList->build();
        QCOMPARE(built.size(), pages);
        // Counts the texts with a given name on one page. QRDBText1 is placed once per row, and
        // QRLabel1 once per page heading.
        auto count = [](const ReportPage& page, const QString& name) {
            const QList<PlacedText> texts = page.texts();
            return int(std::count_if(texts.begin(), texts.end(),
                                     [&](const PlacedText& t) { return t.name == name; }));
        };
        QCOMPARE(count(built.last(), QStringLiteral("QRDBText1")), rowsOnLastPage);
        for (const ReportPage& page : built)
            QCOMPARE(count(page, QStringLiteral("QRLabel1")), 1); // headings on every page
        // The last row is current afterwards.
        QCOMPARE(DM->QuerySearch->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("مخاطب %1").arg(contacts, 3, 10, QLatin1Char('0')));
    }

    // With 47 contacts the second page carries the heading and the single row "047". The row sits
    // right under the 6.61 mm heading, at 10.58 mm.
    void contactListPlacesHeadingsAndCells()
    {
        startWith(47);
        const QList<ReportPage> built = RepList->build();
        const ReportPage& second = built[1];
        QVERIFY(near(find(second, "QRLabel1")->box, QRectF(148.17, 4.23, 61.65, 6.61)));
        QCOMPARE(find(second, "QRLabel3")->lines, QStringList({"محل کار"}));
        const std::optional<PlacedText> name = find(second, "QRDBText1");
        QVERIFY(near(name->box, QRectF(148.70, 10.58, 59.27, 6.09)));
        QCOMPARE(name->lines, QStringList({"مخاطب 047"}));
        QVERIFY(name->frame.left && name->frame.right && name->frame.top && name->frame.bottom);
        // nth 45 is the 46th and last row of page one. Its top is 10.58 + 45 × 6.09 = 284.63 mm.
        // The city cell is framed on the left only, while the name cell is framed on all four
        // sides.
        const std::optional<PlacedText> city = find(built[0], "QRDBText8", 45);
        QVERIFY(near(city->box, QRectF(2.12, 10.58 + 45 * 6.09, 13.23, 6.09)));
        QVERIFY(city->frame.left && !city->frame.right);
        QCOMPARE(city->lines, QStringList({"تهران"}));
    }

    // Each heading, in the list's own wording, stands over the cells of its column.
    void contactListShowsEachColumnUnderItsHeading()
    {
        // Each stored field holds a Latin word naming that field, so a value that lands in the
        // wrong column shows which field it came from.
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addContact(1, QStringLiteral("علی"),
                             {"home", "company", "fax", "mobil", "city", "factory", "pish", "postcod", "ad1",
                              "ad2", "ad3"});
        });
        DM->QuerySearch->setActive(true);
        const ReportPage page = RepList->build().value(0);
        // Each entry is the column number in the text names, its heading and the expected cell.
        // City is column 8 and Factory column 6, so the list's column order differs from the
        // store's field order.
        const QList<std::tuple<int, QString, QString>> columns{
            {1, "نام", "علی"},      {2, "منزل", "home"},       {3, "محل کار", "company"}, {4, "فاکس", "fax"},
            {5, "موبايل", "mobil"}, {6, "کارخانه", "factory"}, {7, "کد پستي", "postcod"}, {8, "شهر", "city"},
        };
        for (const auto& [number, heading, cell] : columns) {
            QCOMPARE(find(page, QStringLiteral("QRLabel%1").arg(number))->lines, QStringList{heading});
            const QStringList lines = find(page, QStringLiteral("QRDBText%1").arg(number))->lines;
            // The lines are joined and their direction marks removed, so a cell's value compares
            // equal whatever marks the layout wrapped it in.
            QCOMPARE(BidiText::withoutDirectionMarks(lines.join(QString())), cell);
        }
    }

    // With no contacts there is no heading band, so the one empty name cell starts at the very
    // top, y = 0, instead of at 10.58 mm.
    void emptyListPrintsOneRuledRowWithoutHeadings()
    {
        startWith(0);
        const QList<ReportPage> built = RepList->build();
        QCOMPARE(built.size(), 1);
        QVERIFY(!find(built[0], "QRLabel1"));
        const std::optional<PlacedText> name = find(built[0], "QRDBText1");
        QVERIFY(name && name->lines.isEmpty());
        QVERIFY(near(name->box, QRectF(148.70, 0, 59.27, 6.09)));
    }

    // The long name is added alongside one numbered contact. It must come out clipped to a single
    // line that is a prefix of the full name, in both the list and the group sheet.
    void longTextPrintsItsFirstLineOnly()
    {
        const QString longName =
            QStringLiteral("محمدحسین ابوالفضل میرزاعبدالله زاده اصفهانی طباطبایی نژاد دهکردی");
        startWith(1, longName);
        // By name, the long one comes first (ح before خ).
        const std::optional<PlacedText> name = find(RepList->build()[0], "QRDBText1", 0);
        QCOMPARE(name->lines.size(), 1);
        QVERIFY2(longName.startsWith(name->lines[0]), qPrintable(name->lines[0]));
        // Being strictly shorter shows the text was cut rather than printed whole.
        QVERIFY(name->lines[0].size() < longName.size());
        const std::optional<PlacedText> blockName =
            find(RepGroup->build()[0], "QRDBText4", 1); // in row order
        QCOMPARE(blockName->lines.size(), 1);
    }

    // Five address blocks fill a page, so a sixth contact starts a second page.
    void groupSheetHoldsFiveBlocksAPage_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("pages");
        QTest::newRow("5") << 5 << 1;
        QTest::newRow("6") << 6 << 2;
    }

    void groupSheetHoldsFiveBlocksAPage()
    {
        QFETCH(int, contacts);
        QFETCH(int, pages);
        startWith(contacts);
        const QList<ReportPage> built = RepGroup->build();
        QCOMPARE(built.size(), pages);
        // Block tops are 10 mm plus multiples of 53.71 mm. Each Ladd caption sits 2.12 mm below
        // its block's top, at x = 10 + 173.57 mm.
        const double tops[] = {10, 63.71, 117.42, 171.13, 224.84};
        for (int block = 0; block < std::min(contacts, 5); ++block)
            QVERIFY(near(find(built[0], "Ladd", block)->box,
                         QRectF(10 + 173.57, tops[block] + 2.12, 15.08, 7.14)));
        const std::optional<PlacedText> company = find(built[0], "QRDBText5");
        // Contact 1's company number is "881". It is wrapped so the digits keep their order inside
        // a right-to-left text.
        QCOMPARE(company->lines, QStringList({BidiText::leftToRight("881")}));
        QVERIFY(company->rightToLeft);
        // Address lines read right to left, set against the right edge of their boxes.
        QVERIFY(find(built[0], "QRDBText3")->rightToLeft);
        QCOMPARE(find(built[0], "QRDBText3")->alignment, Qt::AlignRight);
        // After the build the detail query rests on the last contact of the group.
        QCOMPARE(DM->QueryDetail->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("مخاطب %1").arg(contacts, 3, 10, QLatin1Char('0')));
        // With six contacts the second page holds the sixth block at the first block position. Its
        // LTel caption lies at y = 10 + 34.66 mm.
        if (pages == 2)
            QVERIFY(near(find(built[1], "LTel")->box, QRectF(10 + 175.68, 10 + 34.66, 15.08, 7.14)));
    }

    // Read from the glyphs of the printed PDF: a line mixing Persian and Latin has
    // its words from right to left in their typed order, and a line ending in «،»
    // has it at its left end, where a Persian reader ends.
    void groupSheetLinesReadRightToLeft()
    {
        // The fifth field (City) holds a line mixing Persian with a Latin word and brackets. The
        // ninth (Ad1) ends in an Arabic comma.
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("شرکت‌ها"));
            store.addContact(1, QStringLiteral("رضا"),
                             {"", "", "", "", QStringLiteral("شرکت Sony ایران (نمایندگی)"), "", "", "",
                              QStringLiteral("خیابان آزادی، کوچهٔ دوم،")});
        });
        DM->QueryMaster->setActive(true);
        DM->QueryDetail->setActive(false);
        DM->QueryDetail->setActive(true);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("group.pdf"));
        {
            // The writer lives in its own scope, so its destructor finishes the PDF before
            // pdftotext reads it.
            QPdfWriter pdf(file);
            BandReport::print(RepGroup->build(), pdf);
        }
        // A PDF may hold a word whole or letter by letter; either way, a letter
        // found only in one word of the line tells where that word stands.
        const QList<PdfWord> words = pdfWords(file);
        // Returns the first word, in pdftotext's order, whose text contains the given letters, or
        // nullopt if none does.
        auto wordWith = [&](const QString& letters) {
            const auto found = std::find_if(words.begin(), words.end(),
                                            [&](const PdfWord& word) { return word.text.contains(letters); });
            return found == words.end() ? std::optional<PdfWord>() : std::optional<PdfWord>(*found);
        };
        const std::optional<PdfWord> sony = wordWith(QStringLiteral("Sony"));
        const std::optional<PdfWord> company = wordWith(QStringLiteral("ش"));
        const std::optional<PdfWord> agency = wordWith(QStringLiteral("گ"));
        QVERIFY(sony && company && agency);
        // Tops within one point of each other place the three words on the same printed line.
        QVERIFY(std::abs(company->top - sony->top) < 1 && std::abs(agency->top - sony->top) < 1);
        // On the page, the first typed word must lie furthest right and the last furthest left.
        // Each word's left edge decides this.
        QVERIFY2(company->left > sony->left && sony->left > agency->left,
                 qPrintable(QStringLiteral("شرکت at %1, Sony at %2, نمایندگی at %3")
                                .arg(company->left)
                                .arg(sony->left)
                                .arg(agency->left)));

        const std::optional<PdfWord> street = wordWith(QStringLiteral("خ"));
        QVERIFY(street);
        // Gathers every word whose top lies within one point of the street word's top, that is,
        // the whole printed address line.
        QList<PdfWord> addressLine;
        std::copy_if(words.begin(), words.end(), std::back_inserter(addressLine),
                     [&](const PdfWord& word) { return std::abs(word.top - street->top) < 1; });
        const PdfWord leftmost =
            *std::min_element(addressLine.begin(), addressLine.end(),
                              [](const PdfWord& a, const PdfWord& b) { return a.left < b.left; });
        // 0x060C is the Arabic comma. Being at the left end means the trailing comma was placed
        // where the right-to-left line ends.
        QVERIFY2(leftmost.text.endsWith(QChar(0x060C)), qPrintable(leftmost.text));
        QVERIFY2(street->left > leftmost.left, qPrintable(street->text));
    }

    // startWith(3) then Next moves the master query to group 2, which has no contacts. The sheet
    // still gives one page with its captions and empty data texts.
    void emptyGroupPrintsTheCaptionsOnly()
    {
        startWith(3);
        DM->QueryMaster->Next(); // the group without contacts
        QCOMPARE(DM->QueryDetail->RecordCount(), 0);
        const QList<ReportPage> built = RepGroup->build();
        QCOMPARE(built.size(), 1);
        QCOMPARE(find(built[0], "Ladd")->lines, QStringList({"آدرس  :"}));
        QCOMPARE(find(built[0], "LPC")->lines, QStringList({"کد پستي :"}));
        QVERIFY(find(built[0], "QRDBText6")->lines.isEmpty());
    }

    // No contacts are needed, because the envelope's slots are set directly. Building a second
    // time must give the same number of texts, so texts do not pile up between builds.
    void envelopePrintsItsSlotsOnOnePage()
    {
        startWith(0);
        Report->QR1->setCaption(QStringLiteral("تهران-خیابان آزادی"));
        Report->QR3->setCaption(QStringLiteral("-"));
        Report->QRLabel4->setCaption(QString());
        Report->QR4->setCaption(QStringLiteral("--"));
        Report->QR5->setCaption(QStringLiteral("1234567890"));
        const QList<ReportPage> built = Report->build();
        QCOMPARE(built.size(), 1);
        QCOMPARE(find(built[0], "QR1")->lines, QStringList({"تهران-خیابان آزادی"}));
        QVERIFY(near(find(built[0], "QR4")->box, QRectF(64.03, 271.46, 116.68, 7.67)));
        QVERIFY(near(find(built[0], "LPC")->box, QRectF(182.03, 279.14, 15.08, 6.88)));
        QCOMPARE(find(built[0], "QRLabel1")->lines, QStringList({"فرستنده : شركت نیلاسپ"}));
        QVERIFY(find(built[0], "QRLabel4")->lines.isEmpty());
        QCOMPARE(Report->build()[0].textCount(), built[0].textCount()); // the same again
    }

    // These rows cover both ways of filling the envelope and a long address line in the second or
    // third slot. The long line is meant to overflow or be cut.
    void envelopeNeverLosesTheAddressee_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("ad2");
        QTest::addColumn<QString>("ad3");
        const QString longLine = QStringLiteral("کوچهٔ شهید احمدی، پلاک ۱۲، طبقهٔ دوم، واحد ۵، "
                                                "روبه‌روی "
                                                "پارک "
                                                "لاله، جنب مسجد جامع،");
        const QString shortLine = QStringLiteral("کوچهٔ دوم");
        QTest::newRow("search window, short lines") << "search" << shortLine << shortLine;
        QTest::newRow("search window, long second line") << "search" << longLine << shortLine;
        QTest::newRow("display by group, short lines") << "group" << shortLine << shortLine;
        QTest::newRow("display by group, long second line") << "group" << longLine << shortLine;
        QTest::newRow("display by group, long third line") << "group" << shortLine << longLine;
    }

    // The name prints whole in a slot of its own or after an address line, and the
    // address lines print from their start.
    void envelopeNeverLosesTheAddressee()
    {
        QFETCH(QString, window);
        QFETCH(QString, ad2);
        QFETCH(QString, ad3);
        // The name contains a zero-width non-joiner. A text is matched by its joined lines
        // containing the whole name, so a name split across lines does not count.
        const QString name = QStringLiteral("مهندس علیرضا نیک‌پور");
        m_program = std::make_unique<TestProgram>([&](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("همکاران"));
            store.addContact(1, name,
                             {"", "88776655", "", "0912 111 2233", "اصفهان", "", "031", "8174673111",
                              "خیابان چهارباغ", ad2, ad3});
        });
        DM->QuerySearch->setActive(true);
        DM->QueryMaster->setActive(true);
        DM->QueryDetail->setActive(false);
        DM->QueryDetail->setActive(true);
        if (window == "search")
            Report->fillSlotsFromSearchResult(*DM->QuerySearch, QStringLiteral("Name"));
        else
            Report->fillSlotsFromGroupMember(*DM->QueryDetail);
        const ReportPage page = Report->build().value(0);

        int namesShown = 0;
        // The sheet is the full page in the layout's own units. Every text that carries the name
        // must lie inside it.
        const QRectF sheet(0, 0, BandReport::PageWidth, BandReport::PageHeight);
        for (const PlacedText& text : page.texts()) {
            if (!text.lines.join(QString()).contains(name))
                continue;
            ++namesShown;
            QVERIFY2(!text.overflows, qPrintable(text.name + QStringLiteral(": ") + text.lines.join(u'|')));
            QVERIFY(sheet.contains(text.box));
        }
        QCOMPARE(namesShown, 1);
        const QString secondLine = find(page, "QR3")->lines.value(0);
        // Only the first ten characters are compared, so a long line that was cut still passes, as
        // long as it prints from its start.
        QVERIFY2(secondLine.startsWith(ad2.left(10)), qPrintable(secondLine));
        // The third address line is checked only for the group fill.
        if (window == "group") {
            const QString thirdLine = find(page, "QRLabel4")->lines.value(0);
            QVERIFY2(thirdLine.startsWith(ad3.left(10)), qPrintable(thirdLine));
        }
    }

    void envelopeCarriesTheOfficeSender_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("search window") << "search";
        QTest::newRow("display by group") << "group";
    }

    // The sender the office keeps in the store is what both windows' envelopes print,
    // each line whole in its box and its numbers in their typed order; emptied, the
    // fixed sender is back.
    void envelopeCarriesTheOfficeSender()
    {
        // The envelope is built through the chosen window's fill, first with a stored sender and
        // then after the sender is written empty.
        QFETCH(QString, window);
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("همکاران"));
            store.addContact(1, QStringLiteral("علی"), {"", "88776655", "", "", "اصفهان"});
        });
        DM->QuerySearch->setActive(true);
        DM->QueryMaster->setActive(true);
        DM->QueryDetail->setActive(false);
        DM->QueryDetail->setActive(true);
        const auto envelope = [&window] {
            if (window == "search")
                Report->fillSlotsFromSearchResult(*DM->QuerySearch, QStringLiteral("Name"));
            else
                Report->fillSlotsFromGroupMember(*DM->QueryDetail);
            return Report->build().value(0);
        };
        const QString place = QStringLiteral("تهران - خیابان ولیعصر - پلاک ۲۳۴ - صندوق پستی ۱۴۳۳۵-۱۸۷");
        SenderAddress::write(DM->ADOConnection,
                             {QStringLiteral("دفتر مرکزی پارس"), place, QStringLiteral("تلفن 021-88776655")});
        ReportPage page = envelope();
        const QMap<QString, QString> expected{
            {QStringLiteral("QRLabel1"), QStringLiteral("فرستنده : دفتر مرکزی پارس")},
            {QStringLiteral("QRLabel3"), place},
            {QStringLiteral("SenderSecondLine"), QStringLiteral("تلفن 021-88776655")}};
        // Each of the three sender texts must be one line that does not overflow and reads,
        // without marks, exactly as stored.
        for (auto line = expected.begin(); line != expected.end(); ++line) {
            const std::optional<PlacedText> text = find(page, line.key());
            QVERIFY2(text, qPrintable(line.key()));
            QCOMPARE(text->lines.size(), 1);
            QVERIFY2(!text->overflows, qPrintable(line.key()));
            QCOMPARE(BidiText::withoutDirectionMarks(text->lines[0]), line.value());
        }
        // The number runs are stored wrapped left to right, so digits and hyphens keep their typed
        // order inside the right-to-left line.
        QVERIFY(
            find(page, "QRLabel3")->lines[0].contains(BidiText::leftToRight(QStringLiteral("۱۴۳۳۵-۱۸۷"))));
        QVERIFY(find(page, "SenderSecondLine")
                    ->lines[0]
                    .contains(BidiText::leftToRight(QStringLiteral("021-88776655"))));

        // Writing an empty sender brings back the fixed sender caption at its fixed box and leaves
        // the second sender line empty.
        SenderAddress::write(DM->ADOConnection, {});
        page = envelope();
        QCOMPARE(find(page, "QRLabel1")->lines, QStringList({"فرستنده : شركت نیلاسپ"}));
        QVERIFY(near(find(page, "QRLabel1")->box, QRectF(27.52, 122.77, 61.65, 8.20)));
        QVERIFY(find(page, "SenderSecondLine")->lines.isEmpty());
    }

    // Contacts holding the numbers people really type, in all three digit sets.
    static QStringList typedNumbers()
    {
        // These are Latin digits, Arabic-Indic digits and the Persian digits, some with spaces,
        // hyphens or a plus sign. A printed line counts toward numbersSeen once for each of these
        // it contains.
        return {QStringLiteral("021-88776655"), QStringLiteral("0912 123 4567"),
                QStringLiteral("+98 912 111 2233"), QStringLiteral("09121234567"),
                QStringLiteral("٠٢١-٨٨٧٧٦٦٥٥"), QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵"),
                QStringLiteral("۰۹۱۲ ۱۲۳ ۴۵۶۷"), QStringLiteral("1234567890"), QStringLiteral("۱۲۳۴۵۶۷۸۹۰"),
                QStringLiteral("٩٨٧٦٥٤٣٢١٠"),
                // The sender's post-office box on every envelope.
                QStringLiteral("۱۴۳۳۵-۱۸۷")};
    }

    // Seeds three contacts whose phone, prefix and post-code fields spread those typed numbers
    // across different fields and digit sets, then opens the queries.
    void startWithTypedNumbers()
    {
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("همکاران"));
            // Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3
            store.addContact(1, QStringLiteral("علی رضایی"),
                             {"021-88776655", "0912 123 4567", "٠٢١-٨٨٧٧٦٦٥٥", "09121234567",
                              "اسلام‌آباد غرب", "کارخانه قند", "۰۲۱", "1234567890",
                              "خیابان آزادی", "کوچه ۱۲", "پلاک ۷"});
            store.addContact(1, QStringLiteral("مریم کریمی"),
                             {"+98 912 111 2233", "۰۲۱-۸۸۷۷۶۶۵۵", "021-88776655", "0912 123 4567", "کرمانشاه",
                              "", "021", "۱۲۳۴۵۶۷۸۹۰", "بلوار کشاورز", "", ""});
            store.addContact(1, QStringLiteral("زهرا"),
                             {"۰۹۱۲ ۱۲۳ ۴۵۶۷", "+98 912 111 2233", "", "٠٢١-٨٨٧٧٦٦٥٥", "بندر ترکمن", "", "",
                              "٩٨٧٦٥٤٣٢١٠", "", "", ""});
        });
        DM->QuerySearch->setActive(true);
        DM->QueryMaster->setActive(true);
        DM->QueryDetail->setActive(false);
        DM->QueryDetail->setActive(true);
    }

    // How a printed line is laid out: its font, its paragraph direction, no wrapping.
    static QTextLine layOut(QTextLayout& layout, const PlacedText& text, const QString& line)
    {
        static QImage reference = [] {
            QImage image(1, 1, QImage::Format_ARGB32);
            image.setDotsPerMeterX(qRound(600 / 25.4 * 1000));
            image.setDotsPerMeterY(qRound(600 / 25.4 * 1000));
            return image;
        }();
        layout.setFont(text.font);
        layout.setText(line);
        QTextOption option;
        option.setTextDirection(text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine laidOut = layout.createLine();
        laidOut.setLineWidth(1e6);
        layout.endLayout();
        return laidOut;
    }

    // Converts 600-per-inch units to millimetres: 600 units make 25.4 mm, so 23.62 units make
    // about 1 mm.
    static double millimetres(double referenceUnits) { return referenceUnits * 25.4 / 600; }

    // numbersExpected is how many (text, typed number) pairs each layout prints for the three
    // contacts in startWithTypedNumbers.
    void numbersPrintWholeAndInTheirTypedOrder_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("numbersExpected");
        QTest::newRow("contact list") << "list" << 14;
        QTest::newRow("group address sheet") << "group" << 6;
        QTest::newRow("envelope from the search window") << "search envelope" << 4;
        QTest::newRow("envelope from the display by group") << "group envelope" << 4;
    }

    void numbersPrintWholeAndInTheirTypedOrder()
    {
        QFETCH(QString, layout);
        QFETCH(int, numbersExpected);
        startWithTypedNumbers();
        QList<ReportPage> built;
        if (layout == "list") {
            built = RepList->build();
        } else if (layout == "group") {
            built = RepGroup->build();
        } else {
            // Both queries go to their first row so that either fill reads a contact from the
            // start of its query.
            DM->QuerySearch->First(); // علی رضایی
            DM->QueryDetail->First();
            if (layout == "search envelope")
                Report->fillSlotsFromSearchResult(*DM->QuerySearch, QStringLiteral("Name"));
            else
                Report->fillSlotsFromGroupMember(*DM->QueryDetail);
            built = Report->build();
        }

        int numbersSeen = 0;
        QTextLayout textLayout;
        for (const ReportPage& page : built) {
            for (const PlacedText& text : page.texts()) {
                // Empty texts, such as unused slots or blank fields, have nothing to measure.
                if (text.lines.isEmpty())
                    continue;
                // Every text of these contacts fits its box on one line, measured in the font it prints in.
                QCOMPARE(text.lines.size(), 1);
                const QTextLine line = layOut(textLayout, text, text.lines[0]);
                // The measured width may exceed the box's text area by at most 1e-3 mm. Any more
                // means the line would be clipped on paper.
                QVERIFY2(millimetres(line.naturalTextWidth()) <= text.textRect().width() + 1e-3,
                         qPrintable(QStringLiteral("%1 «%2»: %3 mm in %4 mm")
                                        .arg(text.name, text.lines[0])
                                        .arg(millimetres(line.naturalTextWidth()))
                                        .arg(text.textRect().width())));
                // A text shrunk to fit must keep at least half of a 12 pt size, that is 6 pt.
                QVERIFY(text.font.pointSizeF() >= 0.5 * 12);
                // Each number reads left to right in the order it was typed.
                const QString shown = text.lines[0];
                for (const QString& number : typedNumbers()) {
                    if (!BidiText::withoutDirectionMarks(shown).contains(number))
                        continue;
                    ++numbersSeen;
                    // The centres are listed in typed order, without marks, so the slice starting
                    // at the number's index in the mark-free string covers just that number's
                    // characters.
                    const QList<qreal> centres = VisualOrder::typedCharacterCentres(
                        shown, text.font, text.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
                    const QList<qreal> ofNumber =
                        centres.mid(BidiText::withoutDirectionMarks(shown).indexOf(number), number.size());
                    // Strictly rising centres mean each digit lies to the right of the one typed
                    // before it.
                    QVERIFY2(VisualOrder::risesStrictly(ofNumber),
                             qPrintable(QStringLiteral("%1: «%2» is not read left to right: %3")
                                            .arg(text.name, number, VisualOrder::describe(ofNumber))));
                }
            }
        }
        QCOMPARE(numbersSeen, numbersExpected);
        // The captions print whole, colons and all.
        const QMap<QString, QString> captions =
            layout == "list" ? QMap<QString, QString>{{"QRLabel7", "کد پستي"}, {"QRLabel5", "موبايل"}}
            : layout == "group"
                ? QMap<QString, QString>{{"Ladd", "آدرس  :"}, {"LTel", "تلفن  :"}, {"LPC", "کد پستي :"}}
                : QMap<QString, QString>{{"Ladd", "گيرنده :"}, {"LTel", "تلفن  :"}, {"LPC", "كد پستي :"}};
        for (auto caption = captions.begin(); caption != captions.end(); ++caption)
            QCOMPARE(find(built[0], caption.key())->lines, QStringList{caption.value()});
    }

    // The numbers are listed in the order the envelope joins them. The second contact has no
    // prefix, so only two numbers are joined.
    void envelopeSeparatesItsTelephoneNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("numbers"); // mobile, work, prefix
        QTest::newRow("three numbers") << "علی رضایی" << QStringList{"09121234567", "0912 123 4567", "۰۲۱"};
        QTest::newRow("no prefix") << "زهرا" << QStringList{"٠٢١-٨٨٧٧٦٦٥٥", "+98 912 111 2233"};
    }

    // The numbers keep their order from the right, and a «،» stands between each two
    // of them, so that they cannot be read as one.
    void envelopeSeparatesItsTelephoneNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, numbers);
        startWithTypedNumbers();
        // Moves the search query onto the named contact before the envelope is filled from it.
        QVERIFY(DM->QuerySearch->Locate(QStringLiteral("Name"), {name}, 0));
        Report->fillSlotsFromSearchResult(*DM->QuerySearch, QStringLiteral("Name"));
        const PlacedText telephone = *find(Report->build().value(0), "QR4");
        QCOMPARE(telephone.lines.size(), 1);
        const QString shown = telephone.lines[0];
        const QString typed = BidiText::withoutDirectionMarks(shown);
        // The separator is an Arabic comma followed by a space, two characters in all. The loop
        // below therefore steps past it with comma + 2.
        QCOMPARE(typed, numbers.join(QStringLiteral("، ")));

        const QList<qreal> centres =
            VisualOrder::typedCharacterCentres(shown, telephone.font, Qt::RightToLeft);
        // The leftmost and the rightmost centre of a typed part.
        auto edgesOf = [&](qsizetype start, qsizetype length) {
            const QList<qreal> part = centres.mid(start, length);
            return std::make_pair(*std::min_element(part.begin(), part.end()),
                                  *std::max_element(part.begin(), part.end()));
        };
        qsizetype start = 0;
        // Walks each pair of neighbouring numbers. For three numbers: "09121234567" (11
        // characters) puts the first comma at 11 and the next number at 13. "0912 123 4567" (13
        // characters) then puts the second comma at 26 and the prefix at 28.
        for (qsizetype i = 0; i + 1 < numbers.size(); ++i) {
            const qreal numberLeft = edgesOf(start, numbers[i].size()).first;
            const qsizetype comma = start + numbers[i].size();
            QCOMPARE(typed[comma], QChar(0x060C));
            const qreal nextRight = edgesOf(comma + 2, numbers[i + 1].size()).second;
            // Reading from the right, each number is followed by its comma and then the next
            // number. So the next number lies entirely left of the comma, and the comma lies left
            // of the current number.
            QVERIFY2(nextRight < centres[comma] && centres[comma] < numberLeft,
                     qPrintable(QStringLiteral("%1: %2 | %3 | %4")
                                    .arg(numbers[i])
                                    .arg(nextRight)
                                    .arg(centres[comma])
                                    .arg(numberLeft)));
            start = comma + 2;
        }
    }

    void previewReturnsWhenClosedOnTheLastRow()
    {
        startWith(3);
        DM->QuerySearch->First();
        QString shown;
        // A zero-delay timer fires once the preview's modal loop is running. It records the class
        // of the active modal widget and closes it, so Preview returns.
        QTimer::singleShot(0, [&] {
            QWidget* preview = QApplication::activeModalWidget();
            shown = preview ? QString::fromLatin1(preview->metaObject()->className()) : QString();
            if (preview)
                preview->close();
        });
        RepList->Preview();
        QCOMPARE(shown, QStringLiteral("ReportPreview"));
        // Preview leaves the search query on its last row, "003", rather than on the first row it
        // started from.
        QCOMPARE(DM->QuerySearch->FieldByName(QStringLiteral("Name")).AsString(),
                 QStringLiteral("مخاطب 003"));
    }

    void givingUpALongBuildShowsNoPreview()
    {
        startWith(200); // five pages
        int progressCalls = 0;
        // The callback's result decides whether the build goes on. With this one the build stops
        // on the second call and returns no pages.
        const QList<ReportPage> givenUp = RepList->build([&progressCalls](int pages, int rows) {
            ++progressCalls;
            return pages < 2 && rows > 0;
        });
        QVERIFY(givenUp.isEmpty());
        QCOMPARE(progressCalls, 2);

        bool progressShown = false;
        // Counts the ReportPreview windows shown while it lives, and closes them.
        WindowCloser<ReportPreview> previews;
        // This timer finds the progress dialog among the top-level widgets and cancels it, which
        // gives up the build that Preview started.
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* progress = qobject_cast<QProgressDialog*>(widget)) {
                    progressShown = true;
                    progress->cancel();
                }
            }
        });
        // A zero delay makes the progress box appear at once. The delay is set back to 400 after
        // Preview returns, so later tests see the usual delay.
        ProgressBox::setDelay(0);
        RepList->Preview();
        ProgressBox::setDelay(400);
        QVERIFY(progressShown);
        QCOMPARE(previews.shown, 0);
    }

    void previewPagesThroughEveryPage()
    {
        // 200 rows at 46 a page fill four pages and leave 16 rows for a fifth.
        startWith(200);
        const QList<ReportPage> pages = RepList->build();
        QCOMPARE(pages.size(), 5);
        ReportPreview preview(pages);
        preview.show();
        auto* number = preview.findChild<QToolBar*>()->findChildren<QLabel*>().value(0);
        QVERIFY(number);
        // The page label is the first QLabel on the preview's toolbar. It shows Persian digits.
        QCOMPARE(number->text(), QStringLiteral("صفحهٔ ۱ از ۵"));
        // Scrolling to the bottom must update the label and the current page, which is zero-based,
        // so the fifth page is 4.
        preview.view()->verticalScrollBar()->setValue(preview.view()->verticalScrollBar()->maximum());
        QCOMPARE(number->text(), QStringLiteral("صفحهٔ ۵ از ۵"));
        QCOMPARE(preview.view()->currentPage(), 4);
    }

    void previewSavesPdfWithStoredText()
    {
        startWith(47);
        const QList<ReportPage> pages = RepList->build();
        ReportPreview preview(pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.pdf"));
        auto* save = preview.findChild<QAction*>(QStringLiteral("savePdfAction"));
        QVERIFY(save);
        QCOMPARE(save->text(), QStringLiteral("ذخیره PDF"));
        // The next file dialog returns this path without showing, so triggering the action saves
        // straight to it.
        FileDialog::setNextAnswer(path);
        save->trigger();

        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        // pdfinfo must report two pages, one for each page built from 47 contacts.
        QVERIFY(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // Letters as stored, not in their joined presentation forms.
        QVERIFY2(printed.contains(QStringLiteral("مخاطب")) && printed.contains(QStringLiteral("تهران")),
                 qPrintable(printed));

        // A file of that name is never replaced: the user is told, and it stays.
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray first = saved.readAll();
        saved.close();
        // The second save targets a file that already exists. It must show exactly one message
        // naming the failure, and must leave the file's bytes as the first save wrote them.
        const int shown = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        FileDialog::setNextAnswer(path);
        save->trigger();
        QCOMPARE(MessageBox::shownCount(), shown + 1);
        QVERIFY2(MessageBox::lastText().contains(QStringLiteral("ممکن نشد")),
                 qPrintable(MessageBox::lastText()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), first);
    }

    void previewPrintsPdfFileAsItSavesOne()
    {
        // A PDF file chosen in the print dialog is drawn as «ذخیره PDF» draws
        // it, through cairo, with the pages the dialog asked for.
        startWith(47);
        const QList<ReportPage> pages = RepList->build();
        QCOMPARE(pages.size(), 2);
        ReportPreview preview(pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        auto* print = preview.findChild<QAction*>(QStringLiteral("printAction"));
        QVERIFY(print);

        // A dialog answer of false stands for a cancelled print dialog, so no file may be written.
        PrintDialog::setNextAnswer([](QPrinter&) { return false; });
        print->trigger();
        QVERIFY(!QFile::exists(path));

        // The second answer prints to a file and asks only for page 2 of 2.
        PrintDialog::setNextAnswer([&path](QPrinter& printer) {
            printer.setOutputFileName(path);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 2);
            return true;
        });
        print->trigger();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(infoText));
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Producer:\\s+cairo"))),
                 qPrintable(infoText));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(text.waitForFinished());
        // pdftotext sets the Latin digits in an embedding of their own.
        const QString printed = QString::fromUtf8(text.readAllStandardOutput())
                                    .remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
        // Page 2 holds only contact 047, so contact 001 from page 1 must be absent.
        QVERIFY2(printed.contains(QStringLiteral("مخاطب 047")) &&
                     !printed.contains(QStringLiteral("مخاطب 001")),
                 qPrintable(printed));
    }

    // The expectations come to this: take the remembered size, or else 900×1000, and cut it to the
    // available width less 16 and the available height less 48. For example, 683×384 gives
    // 667×336, and a remembered 1800×1000 on 1366×768 gives 1350×720.
    void previewOpensWithinTheScreen_data()
    {
        QTest::addColumn<QSize>("remembered");
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1366×768 laptop") << QSize() << QSize(1366, 768) << QSize(900, 720);
        QTest::newRow("1366×768 less a panel") << QSize() << QSize(1366, 741) << QSize(900, 693);
        QTest::newRow("1366×768 at 200 %") << QSize() << QSize(683, 384) << QSize(667, 336);
        QTest::newRow("full HD") << QSize() << QSize(1920, 1080) << QSize(900, 1000);
        QTest::newRow("remembered, fits") << QSize(700, 500) << QSize(1366, 768) << QSize(700, 500);
        QTest::newRow("remembered on a larger screen")
            << QSize(1800, 1000) << QSize(1366, 768) << QSize(1350, 720);
    }

    void previewOpensWithinTheScreen()
    {
        QFETCH(QSize, remembered);
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(ReportPreview::openingSize(remembered, available), expected);
    }

    void previewOpensOnThePagesRightSideAndKeepsItsSize()
    {
        // Clears the stored window settings so the first preview opens with no remembered size.
        QSettings(QStringLiteral("phonebook"), QStringLiteral("windows")).clear();
        startWith(200);
        const QList<ReportPage> pages = RepList->build();
        ReportPreview* first = openPreview(pages);
        const QRect screen = first->screen()->availableGeometry();
        QVERIFY2(screen.width() < 900 || screen.height() < 1000,
                 "the offscreen screen is larger than the old size");
        QVERIFY2(first->width() <= screen.width() && first->height() <= screen.height(),
                 qPrintable(QStringLiteral("%1×%2 on %3×%4")
                                .arg(first->width())
                                .arg(first->height())
                                .arg(screen.width())
                                .arg(screen.height())));
        // The paper's own size at least, its right edge in view, where Persian lines start.
        ReportPageView* view = first->view();
        // The zoom is at least one screen millimetre per paper millimetre, measured with the
        // view's logical dpi.
        QVERIFY(view->zoom() >= view->logicalDpiX() / 25.4 - 1e-9);
        QScrollBar* across = view->horizontalScrollBar();
        QVERIFY2(across->maximum() > 0, "the page is no wider than the window");
        // The horizontal scroll bar stands at its maximum, so the page's right edge is in view,
        // and the vertical bar stands at the top.
        QCOMPARE(across->value(), across->maximum());
        QCOMPARE(view->verticalScrollBar()->value(), 0);

        // Closed at the size it opened with, made smaller for this screen, it
        // keeps nothing that would hold it small on a larger one.
        first->close();
        // A window closed at the size it opened with stores no size. A window resized by the user
        // stores its size, and the next preview opens at it.
        QVERIFY(!QSettings(QStringLiteral("phonebook"), QStringLiteral("windows"))
                     .contains(QStringLiteral("ReportPreview/size")));
        ReportPreview* second = openPreview(pages);
        second->resize(500, 400);
        second->close();
        ReportPreview* third = openPreview(pages);
        QCOMPARE(third->size(), QSize(500, 400));
        third->close();
    }

    void homeAndEndGoToTheFirstAndLastPage()
    {
        startWith(200);
        const QList<ReportPage> pages = RepList->build();
        QCOMPARE(pages.size(), 5);
        ReportPreview* preview = openPreview(pages);
        auto* number = preview->findChild<QToolBar*>()->findChildren<QLabel*>().value(0);
        QVERIFY(number);
        // End and Home jump to the last and first page and update the label with them. Page Down
        // still scrolls the view.
        QTest::keyClick(preview->view(), Qt::Key_End);
        QCOMPARE(preview->view()->currentPage(), 4);
        QCOMPARE(number->text(), QStringLiteral("صفحهٔ ۵ از ۵"));
        QTest::keyClick(preview->view(), Qt::Key_Home);
        QCOMPARE(preview->view()->currentPage(), 0);
        QCOMPARE(number->text(), QStringLiteral("صفحهٔ ۱ از ۵"));
        // Other keys still scroll as in any view.
        QTest::keyClick(preview->view(), Qt::Key_PageDown);
        QVERIFY(preview->view()->verticalScrollBar()->value() > 0);
        preview->close();
    }

    // Each sheet is an A4 page scaled evenly to fit inside the printable area and centred on the
    // axis with room to spare. With 4.2 mm all round the scale is 201.6/210 = 0.96, giving a
    // height of 285.12 and a top of 5.94. With the wide bottom the scale is 280.1/297, about
    // 0.943, giving a width of about 198.05 and a left edge of about 5.97.
    void printableFitShrinksAndCentresThePage_data()
    {
        QTest::addColumn<QMarginsF>("unprintable");
        QTest::addColumn<QRectF>("sheet"); // where the sheet lands, in millimetres
        QTest::newRow("to the edge") << QMarginsF() << QRectF(0, 0, 210, 297);
        const double even = (210 - 8.4) / 210;
        QTest::newRow("4.2 mm all round")
            << QMarginsF(4.2, 4.2, 4.2, 4.2) << QRectF(4.2, (297 - 297 * even) / 2, 210 - 8.4, 297 * even);
        const double tall = (297 - 12.7 - 4.2) / 297;
        QTest::newRow("a wide bottom margin")
            << QMarginsF(3, 4.2, 3, 12.7) << QRectF((210 - 210 * tall) / 2, 4.2, 210 * tall, 297 - 16.9);
    }

    void printableFitShrinksAndCentresThePage()
    {
        QFETCH(QMarginsF, unprintable);
        QFETCH(QRectF, sheet);
        // 600 units per inch is 600/25.4, about 23.62 units per millimetre.
        const double unitsPerMillimetre = 600 / 25.4;
        // The fit transform is applied to the whole sheet's rectangle in device units, then
        // converted back to millimetres.
        const QRectF landed = BandReport::printableFit(unprintable, unitsPerMillimetre)
                                  .mapRect(QRectF(0, 0, 210 * unitsPerMillimetre, 297 * unitsPerMillimetre));
        const QRectF inMillimetres(landed.x() / unitsPerMillimetre, landed.y() / unitsPerMillimetre,
                                   landed.width() / unitsPerMillimetre, landed.height() / unitsPerMillimetre);
        QVERIFY2(near(inMillimetres, sheet), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                            .arg(inMillimetres.x())
                                                            .arg(inMillimetres.y())
                                                            .arg(inMillimetres.width())
                                                            .arg(inMillimetres.height())));
        // The landed sheet must stay inside the printable area on the left, right and bottom,
        // within 1e-6 mm.
        QVERIFY(inMillimetres.left() >= unprintable.left() - 1e-6);
        QVERIFY(inMillimetres.right() <= 210 - unprintable.right() + 1e-6);
        QVERIFY(inMillimetres.bottom() <= 297 - unprintable.bottom() + 1e-6);
    }

    // A printer that leaves 5 mm of each edge blank gets the contact list, whose
    // frame lies 0.2 mm and texts less than 3 mm from the edge, inside what it prints.
    void printerMarginsKeepEveryNameOnThePaper()
    {
        startWith(47);
        const QList<ReportPage> pages = RepList->build();
        // 72 points per inch gives about 2.835 points per millimetre, so A4's 210 mm width is
        // about 595.3 points.
        constexpr double PointsPerMillimetre = 72 / 25.4;
        QTemporaryDir dir;
        // With no blank margin the texts come within 3 mm of an edge. With a 5 mm blank margin the
        // printed words must keep at least 5 mm from both side edges.
        for (const double blank : {0.0, 5.0}) {
            const QString path = dir.filePath(QStringLiteral("list-%1.pdf").arg(blank));
            QPdfWriter pdf(path);
            pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(blank, blank, blank, blank), QPageLayout::Millimeter,
                                          QMarginsF(blank, blank, blank, blank)));
            BandReport::print(pages, pdf);
            QList<PdfWord> words = pdfWords(path);
            QVERIFY(words.size() > 100);
            // The starting values lie beyond the page's width in points on either side, so the
            // first word sets both extremes.
            double left = 1000;
            double right = 0;
            for (const PdfWord& word : words) {
                left = std::min(left, word.left);
                right = std::max(right, word.right);
            }
            // This is the smaller of the left gap and the right gap, converted from points to
            // millimetres.
            const double edge = std::min(left, 210 * PointsPerMillimetre - right) / PointsPerMillimetre;
            if (blank == 0)
                QVERIFY2(edge < 3, qPrintable(QString::number(edge))); // the layout as made
            else
                QVERIFY2(edge >= blank, qPrintable(QString::number(edge)));
        }
    }

    // Printing the 47-row list into a PDF must produce a file of more than 1000 bytes.
    void pagesWriteToPdf()
    {
        startWith(47);
        QTemporaryDir dir;
        QPdfWriter pdf(dir.filePath("list.pdf"));
        BandReport::print(RepList->build(), pdf);
        QVERIFY(QFileInfo(dir.filePath("list.pdf")).size() > 1000);
    }
};

PROGRAM_TEST_MAIN(ReportsTest)
#include "tst_reports.moc"
