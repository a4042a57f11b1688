#include "app/Startup.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "tests/support/VisualOrder.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

// What the program itself writes into its windows reads in Persian with Persian
// digits; a path, a file's property or a command keeps its Latin letters only
// set apart (between LRI and PDI), where it reads left to right on screen.
class PersianWordsTest : public QObject
{
    Q_OBJECT

    // Writes `bytes` into the file `name` of the test's folder; returns its path.
    static QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes)
    {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(bytes);
        return file.fileName();
    }

    // Picks the tools menu's command with this caption, answers its file dialog with
    // `path` and the box that follows with OK; the box's text.
    static QString runCommand(const QString& caption, const QString& path)
    {
        QAction* command = nullptr;
        for (QAction* action : FormMain->Tools->menu()->actions())
            if (action->text() == caption)
                command = action;
        if (!command)
            return QStringLiteral("no command ") + caption;
        FileDialog::setNextAnswer(path);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const int boxes = MessageBox::shownCount();
        command->trigger();
        return MessageBox::shownCount() == boxes + 1 ? MessageBox::lastText() : QStringLiteral("no box");
    }

    // The text with its isolated parts taken out, nested ones included.
    static QString outsideIsolates(const QString& text)
    {
        QString outside;
        int depth = 0;
        for (const QChar c : text) {
            if (c == QChar(0x2066) || c == QChar(0x2067) || c == QChar(0x2068))
                ++depth;
            else if (c == QChar(0x2069) && depth > 0)
                --depth;
            else if (depth == 0)
                outside += c;
        }
        return outside;
    }

    // The isolated parts of a box's line, each as the positions on screen of its
    // characters in typed order, the line laid out right to left as the box lays it out.
    static QList<QList<qreal>> isolatedPartsOnScreen(const QString& line)
    {
        const QList<VisualOrder::Span> spans =
            VisualOrder::characterSpans(line, QApplication::font(), Qt::RightToLeft);
        QList<QList<qreal>> parts;
        for (qsizetype start = line.indexOf(QChar(0x2066)); start >= 0;
             start = line.indexOf(QChar(0x2066), start + 1)) {
            const qsizetype end = line.indexOf(QChar(0x2069), start);
            QList<qreal> centres;
            for (qsizetype i = start + 1; i < end; ++i)
                if (!line[i].isSpace())
                    centres << (spans[i].left + spans[i].right) / 2;
            parts << centres;
        }
        return parts;
    }

private slots:
    void programTextsArePersian_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Each row drives one way the program shows a text of its own; `expected` is
        // a piece of that text, so that a row cannot pass on some other box.
        QTest::newRow("import summary") << "summary" << QStringLiteral("۲ مخاطب افزوده شد، ۱ گروه ساخته شد.");
        QTest::newRow("import: a property placed in a free column")
            << "summary" << QStringLiteral("در ستون «محل کار» گذاشته شد: ۱ بار");
        QTest::newRow("import: a contact without a group")
            << "summary" << QStringLiteral("۲ مخاطب گروهی نداشت");
        QTest::newRow("import: a folder without cards")
            << "empty folder" << QStringLiteral("هیچ مخاطبی نیست");
        QTest::newRow("import from an old file that is not one") << "not jet" << QStringLiteral("آورده نشد");
        QTest::newRow("import from an old file without the phone tables")
            << "other jet" << QStringLiteral("جدول \u2066Grp\u2069 را ندارد");
        QTest::newRow("import: a file that is not a vCard file") << "not vcard" << QStringLiteral("هیچ سطری");
        QTest::newRow("import: a CSV row longer than its header")
            << "long row"
            << QStringLiteral(
                   "سطر ۳: ۳ خانه، جایی که سطر سرستون‌ها ۲ خانه دارد.");
        QTest::newRow("backup onto the directory itself")
            << "backup onto itself" << QStringLiteral("این خود دفتر تلفن است");
        QTest::newRow("restore from a file that is no backup")
            << "restore no backup" << QStringLiteral("پشتیبان دفتر تلفن نیست");
        QTest::newRow("export over a file of that name")
            << "export exists" << QStringLiteral("دست‌نخورده ماند");
        QTest::newRow("export done") << "export" << QStringLiteral("۲ نشانی در");
        QTest::newRow("missing file at start-up") << "missing" << QStringLiteral("phonebook-tool create");
    }

    void programTextsArePersian()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        auto program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("دوستان"));
            store.addContact(1, QStringLiteral("علی"),
                             {QStringLiteral("021"), {}, {}, QStringLiteral("0912")});
        });
        const QString folder = program->store().folder();
        const QHash<QString, std::function<QString()>> paths{
            {QStringLiteral("summary"),
             [&] {
                 // Two cards without a group, one with a second mobile number, which
                 // goes into the empty fax column.
                 const QString cards =
                     writeFile(folder, QStringLiteral("cards.vcf"),
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مریم\r\nTEL;TYPE=CELL:0935\r\n"
                               "TEL;TYPE=CELL:0936\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:سارا\r\nTEL:021\r\nEND:VCARD\r\n");
                 return runCommand(QStringLiteral("آوردن نشانی‌ها از vCard…"), cards);
             }},
            {QStringLiteral("empty folder"),
             [&] {
                 QDir(folder).mkdir(QStringLiteral("empty"));
                 return runCommand(
                     QStringLiteral("آوردن نشانی‌ها از پوشه‌ای از vCardها…"),
                     folder + QStringLiteral("/empty"));
             }},
            {QStringLiteral("not jet"),
             [&] {
                 return runCommand(
                     QStringLiteral("آوردن نشانی‌ها از پرونده برنامه قدیمی "
                                    "(\u2066.mdb\u2069)…"),
                     writeFile(folder, QStringLiteral("not.mdb"), "Name,Mobil\n"));
             }},
            {QStringLiteral("other jet"),
             [&] {
                 return runCommand(
                     QStringLiteral("آوردن نشانی‌ها از پرونده برنامه قدیمی "
                                    "(\u2066.mdb\u2069)…"),
                     QStringLiteral(JET4_SAMPLE));
             }},
            {QStringLiteral("not vcard"),
             [&] {
                 return runCommand(QStringLiteral("آوردن نشانی‌ها از vCard…"),
                                   writeFile(folder, QStringLiteral("notes.vcf"), "Name: مریم\n"));
             }},
            {QStringLiteral("long row"),
             [&] {
                 return runCommand(QStringLiteral("آوردن نشانی‌ها از CSV…"),
                                   writeFile(folder, QStringLiteral("rows.csv"),
                                             "Name,Mobil\r\nمریم,0935\r\nسارا,0936,021\r\n"));
             }},
            {QStringLiteral("backup onto itself"),
             [&] {
                 return runCommand(QStringLiteral("پشتیبان‌گیری…"),
                                   folder + QStringLiteral("/dbphone.mdb"));
             }},
            {QStringLiteral("restore no backup"),
             [&] {
                 return runCommand(QStringLiteral("بازگردانی از پشتیبان…"),
                                   writeFile(folder, QStringLiteral("old backup.mdb"), "kept"));
             }},
            {QStringLiteral("export exists"),
             [&] {
                 return runCommand(QStringLiteral("بردن نشانی‌ها به CSV…"),
                                   writeFile(folder, QStringLiteral("out.csv"), "kept"));
             }},
            {QStringLiteral("export"),
             [&] {
                 runCommand(QStringLiteral("آوردن نشانی‌ها از vCard…"),
                            writeFile(folder, QStringLiteral("one.vcf"),
                                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مریم\r\nEND:VCARD\r\n"));
                 return runCommand(QStringLiteral("بردن نشانی‌ها به vCard…"),
                                   folder + QStringLiteral("/out.vcf"));
             }},
            {QStringLiteral("missing"),
             [&] {
                 const QString file = program->store().path();
                 DestroyProgramObjects();
                 QFile::remove(file);
                 MessageBox::setNextAnswer(QMessageBox::Ok);
                 if (RunProgram() != 1)
                     return QStringLiteral("started");
                 return MessageBox::lastText();
             }},
        };
        if (program->store().onServer() && path == u"missing")
            QSKIP("a server has no file to miss");
        const QString shown = paths.value(path)();
        QVERIFY2(shown.contains(expected), qPrintable(shown));
        const QString outside = outsideIsolates(shown);
        static const QRegularExpression latinOrWestern(QStringLiteral("[A-Za-z0-9]+"));
        QVERIFY2(!outside.contains(latinOrWestern), qPrintable(outside));
        // A path or a property keeps its order on screen, its first slash at its left;
        // letters joined into one glyph ("fi") share a place.
        for (const QString& line : shown.split(u'\n'))
            for (const QList<qreal>& part : isolatedPartsOnScreen(line))
                QVERIFY2(std::is_sorted(part.cbegin(), part.cend()) && part.first() < part.last(),
                         qPrintable(line + u' ' + VisualOrder::describe(part)));
    }
};

PROGRAM_TEST_MAIN(PersianWordsTest)
#include "tst_persianwords.moc"
