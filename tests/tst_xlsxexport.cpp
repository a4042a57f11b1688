/*
 * Exercises XlsxExport::write against a small test database. One test unpacks the written workbook
 * with the external unzip tool and checks the sheet's XML: cell order, escaping, right-to-left
 * direction and that every cell is an inline string. The other checks that a failed export leaves
 * an existing file as it was and creates no file where it cannot write.
 */
#include "exchange/XlsxExport.h"
#include "store/DatabaseError.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// One part of the workbook as unzip gives it.
QString part(const QString& workbook, const QString& name)
{
    // Runs `unzip -p`, which prints one archive member to standard output; a missing member, a
    // failed run or a timeout gives an empty string.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), workbook, name});
    if (!unzip.waitForFinished() || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

class XlsxExportTest : public QObject
{
    Q_OBJECT

private slots:
    void cellsAreTextInRowOrder();
    void neverOverwritesNorLeavesHalfFiles();
};

void XlsxExportTest::cellsAreTextInRowOrder()
{
    // The check depends on the external unzip program, so without it the test is skipped rather
    // than failed.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        QSKIP("unzip is not installed (scripts/packages.sh installs it)");
    TestDatabase db;
    db.addGroup(1, QStringLiteral("دوستان"));
    db.addContact(1, QStringLiteral("مریم کریمی"),
                  {QStringLiteral("02188776655"), QString(), QString(), QStringLiteral("09174255786"),
                   QStringLiteral("تهران"), QString(), QStringLiteral("021"), QStringLiteral("0012345678")});
    // The ampersand, angle brackets and quotes check XML escaping, and "1e5" checks that a
    // number-like phone is kept as text.
    db.addContact(0, QStringLiteral("Ali & <Co> \"x\""), {QStringLiteral("1e5")});
    const QString file = db.folder() + QStringLiteral("/contacts.xlsx");
    // The returned count is the number of contacts written: two.
    QCOMPARE(XlsxExport::write(db.path(), file), 2);

    // Rows are written as they are read, each cell's text inline in the sheet.
    const QString sheet = part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(!sheet.isEmpty(), "the workbook has its sheet");
    const QStringList expected{
        QStringLiteral("<t>Code</t>"),        QStringLiteral("<t>GroupName</t>"),
        QStringLiteral("<t>1</t>"),           QStringLiteral("<t>مریم کریمی</t>"),
        QStringLiteral("<t>02188776655</t>"), QStringLiteral("<t>09174255786</t>"),
        QStringLiteral("<t>021</t>"),         QStringLiteral("<t>0012345678</t>"),
        QStringLiteral("<t>دوستان</t>"),      QStringLiteral("<t>Ali &amp; &lt;Co&gt; \"x\"</t>"),
        QStringLiteral("<t>1e5</t>")};
    // Each expected text must be found later than the one before; a missing text gives −1 and
    // fails the check.
    qsizetype previous = -1;
    for (const QString& text : expected) {
        const qsizetype at = sheet.indexOf(text);
        QVERIFY2(at > previous, qPrintable(text)); // header first, then the contacts in Row order
        previous = at;
    }
    QVERIFY(sheet.contains(QStringLiteral("rightToLeft=\"1\"")));
    // Header 15 cells; the first contact fills 9 (Code, Row and group included), the second 4.
    const qsizetype cells = sheet.count(QStringLiteral("<c "));
    // 28 cells, and the next line requires each of them to be an inline string.
    QCOMPARE(cells, 15 + 9 + 4);
    QCOMPARE(sheet.count(QStringLiteral(" t=\"inlineStr\"")), cells);
}

void XlsxExportTest::neverOverwritesNorLeavesHalfFiles()
{
    TestDatabase db;
    db.addContact(0, QStringLiteral("نام"));
    const QString existing = db.folder() + QStringLiteral("/old.xlsx");
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("earlier work");
    }
    // An existing target makes write throw DatabaseError, and the file keeps its earlier bytes.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, XlsxExport::write(db.path(), existing));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("earlier work"));

    const QString unwritable = db.folder() + QStringLiteral("/missing/contacts.xlsx");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, XlsxExport::write(db.path(), unwritable));
    QVERIFY(!QFileInfo::exists(unwritable));
    // Only the database and old.xlsx remain, so no hidden partial workbook is left behind after
    // either failure.
    QCOMPARE(QDir(db.folder()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             2); // database and old.xlsx
}

QTEST_GUILESS_MAIN(XlsxExportTest)
#include "tst_xlsxexport.moc"
