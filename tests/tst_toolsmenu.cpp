#include "data/UnitDM.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "store/Connection.h"
#include "store/QueryDataset.h"
#include "store/Statement.h"
#include "store/TableDataset.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>
#include <memory>

// The main window's menu «ابزار»: imports and exports through its file dialogs,
// what was done in a message box, and the windows' datasets read again.
class ToolsMenuTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;

    // Picks the menu command with this caption, the file dialog answered with path
    // and the closing message box with OK; returns that box's text.
    static QString run(const QString& caption, const QString& path)
    {
        QAction* command = nullptr;
        for (QAction* action : FormMain->Tools->menu()->actions()) {
            if (action->text() == caption)
                command = action;
        }
        if (!command)
            return QStringLiteral("no command ") + caption;
        FileDialog::setNextAnswer(path);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        const int boxes = MessageBox::shownCount();
        command->trigger();
        return MessageBox::shownCount() == boxes + 1 ? MessageBox::lastText() : QString();
    }

    QString fileNamed(const QString& name) const { return m_program->store().folder() + u'/' + name; }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("دوستان"));
            store.addContact(1, QStringLiteral("علی"),
                             {QStringLiteral("021"), {}, {}, QStringLiteral("0912")});
        });
    }

    void cleanup() { m_program.reset(); }

    void menuComesAfterTheDescribedOnes()
    {
        const QList<QAction*> menus = FormMain->MainMenu1->actions();
        QCOMPARE(menus.last()->text(), QStringLiteral("ابزار"));
        QCOMPARE(menus.size(), 5);
    }

    void exportThenImportThroughTheMenu()
    {
        const QString exported =
            run(QStringLiteral("بردن نشانی‌ها به vCard…"), fileNamed("out.vcf"));
        QVERIFY2(exported.startsWith(QStringLiteral("۱ نشانی")), qPrintable(exported));
        QVERIFY(QFile::exists(fileNamed("out.vcf")));

        QFile card(fileNamed("new.vcf"));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:مریم\r\nTEL;TYPE=CELL:0935\r\nCATEGORIES:همکاران\r\nEND:"
                   "VCARD\r\n");
        card.close();
        const int before = DM->TableSabt->RecordCount();
        const QString summary =
            run(QStringLiteral("آوردن نشانی‌ها از vCard…"), fileNamed("new.vcf"));
        QVERIFY2(summary.contains(QStringLiteral("۱ مخاطب افزوده شد، ۱ گروه ساخته شد.")),
                 qPrintable(summary));
        // The windows' datasets see the new contact and its group at once.
        QCOMPARE(DM->TableSabt->RecordCount(), before + 1);
        QVERIFY(DM->TableGroup->Locate(QStringLiteral("Name"), {QStringLiteral("همکاران")}, 0));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name, Mobil FROM Phone ORDER BY Row")),
                 (QStringList{QStringLiteral("علی|0912"), QStringLiteral("مریم|0935")}));
    }

    // A large file is read on a thread of its own: the windows' event loop goes on
    // from the first byte, also while nothing is being stored yet.
    void windowsGoOnWhileAFileIsRead()
    {
        QFile cards(fileNamed("mail-only.vcf"));
        QVERIFY(cards.open(QIODevice::WriteOnly));
        constexpr int CardCount = 20000;
        for (int i = 0; i < CardCount; ++i)
            cards.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nEMAIL:a%1@example.org\r\nEND:VCARD\r\n")
                            .arg(i)
                            .toUtf8());
        cards.close();
        const int boxes = MessageBox::shownCount();
        int turnsBeforeTheSummary = 0;
        QTimer turns;
        connect(&turns, &QTimer::timeout, this, [&] {
            if (MessageBox::shownCount() == boxes)
                ++turnsBeforeTheSummary;
        });
        turns.start(0);
        const QString summary =
            run(QStringLiteral("آوردن نشانی‌ها از vCard…"), cards.fileName());
        turns.stop();
        QVERIFY2(summary.contains(QStringLiteral("۲۰٬۰۰۰ مخاطب کنار گذاشته شد")), qPrintable(summary));
        QVERIFY(turnsBeforeTheSummary > 0);
        QCOMPARE(DM->TableSabt->RecordCount(), 1);
    }

    // A folder of cards through a folder chooser, and Thunderbird's LDIF both ways.
    void folderAndLdifThroughTheMenu()
    {
        const QString folder =
            run(QStringLiteral("آوردن نشانی‌ها از پوشه‌ای از vCardها…"),
                QStringLiteral(FIXTURES "/cards"));
        QVERIFY2(folder.contains(QStringLiteral("۳ مخاطب افزوده شد")), qPrintable(folder));
        const QString exported =
            run(QStringLiteral("بردن نشانی‌ها به LDIF (تاندربرد)…"),
                fileNamed("out.ldif"));
        QVERIFY2(exported.startsWith(QStringLiteral("۴ نشانی")), qPrintable(exported));
        const QString imported =
            run(QStringLiteral("آوردن نشانی‌ها از LDIF (تاندربرد)…"),
                QStringLiteral(FIXTURES "/thunderbird.ldif"));
        QVERIFY2(imported.contains(QStringLiteral("۲ مخاطب افزوده شد")), qPrintable(imported));
        QCOMPARE(DM->TableSabt->RecordCount(), 6);
    }

    void spreadsheetThroughTheMenu()
    {
        const QString done =
            run(QStringLiteral("بردن نشانی‌ها به صفحه‌گسترده (xlsx)…"),
                fileNamed("out.xlsx"));
        QVERIFY2(done.startsWith(QStringLiteral("۱ نشانی")), qPrintable(done));
        QFile sheet(fileNamed("out.xlsx"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QCOMPARE(sheet.read(2), QByteArray("PK")); // a zip file, as every workbook
    }

    void givingUpTheDialogDoesNothing()
    {
        QCOMPARE(run(QStringLiteral("آوردن نشانی‌ها از CSV…"), QString()), QString());
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{"1"});
    }

    // The companion command reads the original file; its reason reaches the
    // user, and nothing is added.
    void originalFileTheCommandRefusesAddsNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a Jet file") << QStringLiteral("not.mdb") << QStringLiteral("آورده نشد");
        QTest::newRow("a Jet 4 file without the phone tables")
            << QStringLiteral(JET4_SAMPLE) << QStringLiteral("جدول \u2066Grp\u2069 را ندارد");
    }

    void originalFileTheCommandRefusesAddsNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFile text(fileNamed(QStringLiteral("not.mdb")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Name,Mobil\n");
        text.close();
        if (!file.startsWith(u'/'))
            file = fileNamed(file);
        const QString error =
            run(QStringLiteral("آوردن نشانی‌ها از پرونده برنامه قدیمی "
                               "(\u2066.mdb\u2069)…"),
                file);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
        QVERIFY(!error.startsWith(QStringLiteral("phonebook-tool")));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{"1"});
    }

    // A CSV file whose header line is megabytes long: the error box the user gets
    // quotes its start alone and comes up at once.
    void hugeHeaderLineGivesAShortBox()
    {
        QFile csv(fileNamed(QStringLiteral("huge.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(QByteArray("Spalte,").repeated(700000) + "\r\nA\r\n");
        csv.close();
        QAction* command = nullptr;
        for (QAction* action : FormMain->Tools->menu()->actions())
            if (action->text() == QStringLiteral("آوردن نشانی‌ها از CSV…"))
                command = action;
        QVERIFY(command);
        const int before = MessageBox::shownCount();
        FileDialog::setNextAnswer(csv.fileName());
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QElapsedTimer timer;
        timer.start();
        // Picked as the user picks it: the error reaches the box from the event loop.
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(MessageBox::shownCount(), before + 1, 30000);
        QVERIFY2(timer.elapsed() < 15000, qPrintable(QString::number(timer.elapsed())));
        const QString text = MessageBox::lastText();
        QVERIFY2(text.size() < 1000, qPrintable(text.left(1000)));
        QVERIFY2(text.contains(QStringLiteral("سطر ۱: هیچ ستونی نام یا شمارهٔ تلفن ندارد")), qPrintable(text));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{"1"});
    }

    void backupThroughTheMenu()
    {
        const QString done = run(QStringLiteral("پشتیبان‌گیری…"), fileNamed("copy.mdb"));
        QVERIFY2(done.startsWith(QStringLiteral("پشتیبان در")), qPrintable(done));
        // The copy is a file of its own, from a file or a server alike.
        Connection copy;
        copy.open(fileNamed("copy.mdb"), Connection::Access::ReadOnly);
        Statement names(copy, QStringLiteral("SELECT Name FROM Phone"));
        QStringList stored;
        while (names.step())
            stored << names.text(0);
        QCOMPARE(stored, QStringList{QStringLiteral("علی")});
    }
};

PROGRAM_TEST_MAIN(ToolsMenuTest)
#include "tst_toolsmenu.moc"
