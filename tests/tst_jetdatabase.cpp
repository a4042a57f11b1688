/*
 * Tests JetDatabase against the Jet 4 sample file. It checks which tables are listed, the column
 * order, each row's values and variant types, how dates are decoded, and the error texts for
 * unreadable files and absent tables. Each test builds its own JetDatabase from a path. errorOf
 * turns a thrown DatabaseError into its text, so each refusal is checked by substring.
 */
#include "store/DatabaseError.h"
#include "tools/JetDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <functional>

// The Jet reader on a genuine Jet 4 file (contents as mdb-export shows them)
// and its refusals: a missing file, a file that is not Jet, a missing table.
class JetDatabaseTest : public QObject
{
    Q_OBJECT

private:
    // The path comes from the JET4_SAMPLE build macro.
    const QString m_sample = QStringLiteral(JET4_SAMPLE);

    // Catches only DatabaseError and returns its text; if nothing is thrown the result is empty,
    // so the callers' contains checks fail.
    static QString errorOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const DatabaseError& error) {
            return error.text();
        }
        return {};
    }

private slots:
    // MSysObjects is in the file but is not listed; refusesAMissingTable shows that it is also
    // treated as absent.
    void listsTheUserTablesOnly()
    {
        const JetDatabase database(m_sample);
        QCOMPARE(database.tableNames(), QStringList{QStringLiteral("DateTest")});
    }

    void listsTheColumnsInStoredOrder()
    {
        const JetDatabase database(m_sample);
        QCOMPARE(database.columnNames(QStringLiteral("DateTest")),
                 (QStringList{"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}));
    }

    // Rows 1 and 5 have different long and short texts. Row 4 expects the two characters backslash
    // and letter to come back literally, while row 5's memo holds a real CR LF.
    void readsEveryRowWithItsTypes_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("longText");
        QTest::addColumn<QString>("shortText");
        QTest::newRow("plain") << 0 << qint64(1) << "Hello"
                               << "Hello";
        QTest::newRow("year 9999") << 1 << qint64(2) << "Year 9999"
                                   << "Year 1999";
        QTest::newRow("before 1900") << 2 << qint64(3) << "Pre-1900 years"
                                     << "Pre-1900 years";
        QTest::newRow("before 1000") << 3 << qint64(4) << "Pre-1000 years"
                                     << "Pre-1000 years";
        QTest::newRow("backslashes kept") << 4 << qint64(5) << "Escaped new line \\r\\n in field"
                                          << "Escaped new line \\r\\n in field";
        QTest::newRow("line break in a memo") << 5 << qint64(6) << "New line\r\nin field"
                                              << "No new line";
    }

    void readsEveryRowWithItsTypes()
    {
        QFETCH(int, index);
        QFETCH(qint64, id);
        QFETCH(QString, longText);
        QFETCH(QString, shortText);
        // Rows come back in stored order, six rows of six values each, and each value is a
        // QVariant of the column's type.
        const QList<QVariantList> rows = JetDatabase(m_sample).rows(QStringLiteral("DateTest"));
        QCOMPARE(rows.size(), 6);
        const QVariantList& row = rows.at(index);
        QCOMPARE(row.size(), 6);
        // The ID comes back as qint64, columns 1 to 3 as QDateTime, and column 4 as QString.
        QCOMPARE(row.at(0).typeId(), QMetaType::LongLong);
        QCOMPARE(row.at(0).toLongLong(), id);
        for (int column = 1; column <= 3; ++column)
            QCOMPARE(row.at(column).typeId(), QMetaType::QDateTime);
        QCOMPARE(row.at(4).typeId(), QMetaType::QString);
        QCOMPARE(row.at(4).toString(), longText);
        QCOMPARE(row.at(5).toString(), shortText);
    }

    // mdb-export garbles the dates outside 1900..9998 (1900-01-00); the raw
    // day counts give whole new years, as the rows' texts announce.
    void readsDatesAsStored_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("dateTime");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDate>("time");
        const QDate december2nd2021(2021, 12, 2);
        QTest::newRow("2021") << 0 << december2nd2021 << december2nd2021 << december2nd2021;
        QTest::newRow("year 9999") << 1 << QDate(9999, 1, 1) << QDate(9999, 1, 1) << QDate(9999, 1, 1);
        // In this row the three date columns hold consecutive years: 1898, 1899 and 1900.
        QTest::newRow("before 1900") << 2 << QDate(1898, 1, 1) << QDate(1899, 1, 1) << QDate(1900, 1, 1);
        QTest::newRow("before 1000") << 3 << QDate(632, 1, 1) << QDate(633, 1, 1) << QDate(634, 1, 1);
        QTest::newRow("last row") << 5 << december2nd2021 << december2nd2021 << december2nd2021;
    }

    void readsDatesAsStored()
    {
        QFETCH(int, index);
        QFETCH(QDate, dateTime);
        QFETCH(QDate, date);
        QFETCH(QDate, time);
        const QVariantList row = JetDatabase(m_sample).rows(QStringLiteral("DateTest")).at(index);
        const QList<QDate> expected{dateTime, date, time};
        // Each column must decode to midnight UTC on the expected day, so a time part or a
        // local-zone conversion would fail, even in TimeCol.
        for (int column = 1; column <= 3; ++column)
            QCOMPARE(row.at(column).toDateTime(),
                     QDateTime(expected.at(column - 1), QTime(0, 0), QTimeZone::utc()));
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("missing file") << QByteArray() << "no such readable file";
        QTest::newRow("text file") << QByteArray("Name,Home\nAli,021\n")
                                   << "is not a Jet 3 or Jet 4 database";
        // A 16-byte SQLite header followed by 4096 zero bytes, 4112 bytes in all.
        QTest::newRow("SQLite file") << QByteArray("SQLite format 3\0", 16).append(4096, '\0')
                                     << "is not a Jet 3 or Jet 4 database";
    }

    void refusesWhatItCannotRead()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedText);
        // The folder and the file in it are removed when this test returns.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("dbphone.mdb"));
        // Empty content writes no file, so the path is missing for the first row.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file is closed as its scope ends, before JetDatabase opens the path.
            file.write(content);
        }
        // The constructor alone must throw, and the error text must name both the reason and the
        // path.
        const QString error = errorOf([&] { JetDatabase database(path); });
        QVERIFY2(error.contains(expectedText), qPrintable(error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    void refusesAMissingTable()
    {
        const JetDatabase database(m_sample);
        // A table the file lacks and a system table must each be refused by both columnNames and
        // rows.
        for (const QString& table : {QStringLiteral("Phone"), QStringLiteral("MSysObjects")}) {
            QVERIFY(errorOf([&] {
                        database.columnNames(table);
                    }).contains(QStringLiteral("has no table ") + table));
            QVERIFY(errorOf([&] { database.rows(table); }).contains(QStringLiteral("has no table ") + table));
        }
    }
};

// Runs the tests with a core application only; no GUI is needed to read the file.
QTEST_GUILESS_MAIN(JetDatabaseTest)
#include "tst_jetdatabase.moc"
