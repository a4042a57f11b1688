/*
 * Checks that once FontSubstitution::install() has run, each family name a layout may ask for
 * resolves to the listed family. Every name is tried in both regular and bold. The resolved family
 * must support the Arabic writing system and contain letters and digits that only Persian uses.
 * install runs once in initTestCase, before any row builds a QFont.
 */
#include "widgets/FontSubstitution.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

class TestFontSubstitution : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layoutFontsResolveToPersianFonts_data();
    void layoutFontsResolveToPersianFonts();
};

// Runs once before every data row, so each QFont built in the test is resolved with the
// substitutions already in place.
void TestFontSubstitution::initTestCase()
{
    FontSubstitution::install();
}

void TestFontSubstitution::layoutFontsResolveToPersianFonts_data()
{
    QTest::addColumn<QString>("layoutFamily");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("expectedFamily");

    // The lowercase rows check that lowercase spellings of a name resolve to the same family as
    // the capitalised ones.
    const QList<std::pair<const char*, const char*>> families{
        {"Titr", "Titr"},
        {"Homa", "Homa"},
        {"Nazanin", "Nazli"},
        {"Mitra", "Nazli"},
        {"Lotus", "Nazli"},
        {"Zar", "FreeFarsi"},
        {"zar", "FreeFarsi"},
        {"Jadid", "FreeFarsi"},
        {"jadid", "FreeFarsi"},
        {"Traffic", "FreeFarsi"},
        {"Tahoma", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"MS Sans Serif", "DejaVu Sans"},
    };
    for (const auto& [layoutFamily, expected] : families) {
        // Each pair gives two rows, e.g. "Zar" and "Zar, bold", so the 13 pairs make 26 rows.
        for (const bool bold : {false, true}) {
            QTest::addRow("%s%s", layoutFamily, bold ? ", bold" : "")
                << QString(layoutFamily) << bold << QString(expected);
        }
    }
}

void TestFontSubstitution::layoutFontsResolveToPersianFonts()
{
    QFETCH(QString, layoutFamily);
    QFETCH(bool, bold);
    QFETCH(QString, expectedFamily);

    QFont font(layoutFamily, 12);
    font.setBold(bold);
    // QFontInfo reports the family that was actually matched, not the one requested, so this is
    // where the substitution shows.
    const QString resolved = QFontInfo(font).family();
    QCOMPARE(resolved, expectedFamily);
    // Arabic support alone is not enough, since the glyph check below also needs the letters and
    // digits only Persian uses.
    QVERIFY(QFontDatabase::writingSystems(resolved).contains(QFontDatabase::Arabic));
    // Letters and digits particular to Persian, not only the Arabic ones.
    const QFontMetrics metrics(font);
    for (const char16_t persianOnly : {u'پ', u'چ', u'ژ', u'گ', u'ک', u'ی', u'۴', u'۵', u'۶'})
        QVERIFY2(metrics.inFont(QChar(persianOnly)), qPrintable(QString(QChar(persianOnly))));
}

QTEST_MAIN(TestFontSubstitution)
#include "tst_fontsubstitution.moc"
