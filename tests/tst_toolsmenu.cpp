#include "data/UnitDM.h"
#include "mainwindow/SenderAddressDialog.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "store/Connection.h"
#include "store/QueryDataset.h"
#include "store/SolarDate.h"
#include "store/Statement.h"
#include "store/TableDataset.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

// Which answer Enter gives in each message box that comes up.
class DefaultButtonWatcher : public QObject
{
public:
    DefaultButtonWatcher() { qApp->installEventFilter(this); }

    QList<QMessageBox::StandardButton> answers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* box = qobject_cast<QMessageBox*>(watched); box && event->type() == QEvent::Show)
            answers << box->standardButton(box->defaultButton());
        return false;
    }
};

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

    static QAction* command(const QString& caption)
    {
        for (QAction* action : FormMain->Tools->menu()->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }

    // The names of the contacts in a directory, in the order of their rows.
    static QStringList namesIn(const Connection& store)
    {
        Statement names(store, QStringLiteral("SELECT Name FROM Phone ORDER BY Row"));
        QStringList stored;
        while (names.step())
            stored << names.text(0);
        return stored;
    }

    static QStringList namesInFile(const QString& path)
    {
        Connection file;
        file.open(path, Connection::Access::ReadOnly);
        return namesIn(file);
    }

    // The copies of the directory a restore kept beside it.
    QStringList keptCopies() const
    {
        return QDir(m_program->store().folder())
            .entryList({QStringLiteral("dbphone-before-restore-*.mdb")}, QDir::Files);
    }

    // Picks «بازگردانی از پشتیبان…» with `backup` chosen in the file dialog and the
    // first box answered with `answer` (none: it comes up and Escape answers it);
    // returns the texts of the boxes that came up.
    QStringList restoreFrom(const QString& backup, QMessageBox::StandardButton answer)
    {
        QAction* restore = command(QStringLiteral("بازگردانی از پشتیبان…"));
        if (!restore)
            return {QStringLiteral("no restore command")};
        BoxWatcher shown; // a box that comes up is closed with Escape
        FileDialog::setNextAnswer(backup);
        if (answer != QMessageBox::NoButton)
            MessageBox::setNextAnswer(answer);
        const int before = MessageBox::shownCount();
        restore->trigger();
        QStringList texts = shown.texts;
        if (MessageBox::shownCount() > before && texts.isEmpty())
            texts << MessageBox::lastText();
        return texts;
    }

    // Types into a field as a Persian keyboard sends the letters.
    static void type(QWidget* dialog, const QString& field, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(edit->text(), text);
    }

    // Picks «نشانی فرستنده…» and hands its window to `interaction` once it is up.
    static bool editSender(const std::function<void(SenderAddressDialog&)>& interaction)
    {
        bool ran = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SenderAddressDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            watch.stop();
            ran = true;
            auto closeIt = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            interaction(*dialog);
        });
        watch.start(10);
        QAction* sender = command(QStringLiteral("نشانی فرستنده…"));
        if (sender)
            sender->trigger();
        return ran;
    }

    // The text of the envelope of the contact in `row` as phonebook-tool prints it, its
    // direction marks and blanks taken out; empty once the reason is logged.
    QString envelopeText(qint64 row) const
    {
        const QString pdf = fileNamed(QStringLiteral("envelope.pdf"));
        QFile::remove(pdf);
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(PHONEBOOK_TOOL),
                   {QStringLiteral("print"), QStringLiteral("envelope"), DM->ADOConnection.path(), pdf,
                    QStringLiteral("--row"), QString::number(row)});
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0) {
            qWarning() << tool.readAllStandardError();
            return {};
        }
        QProcess extract;
        extract.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        extract.waitForFinished();
        QString text = QString::fromUtf8(extract.readAllStandardOutput());
        text.remove(QRegularExpression(
            QStringLiteral("[\\s\\x{200B}\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]")));
        return text;
    }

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
        // The windows' datasets see the new group at once, and the new contact once the
        // contacts are read again on a thread of their own.
        QTRY_COMPARE(DM->TableSabt->RecordCount(), before + 1);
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
        QTRY_COMPARE(DM->TableSabt->RecordCount(), 6);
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

    // The dialog offers a name of the solar date and time; a file the user picks
    // again (the dialog asked to replace it) is replaced by a whole new copy.
    void backupNamedByDateReplacesAFileThere()
    {
        QFile old(fileNamed("old.mdb"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older backup");
        old.close();
        const QString before = solar_file_stamp(QDateTime::currentDateTime());
        const QString done = run(QStringLiteral("پشتیبان‌گیری…"), old.fileName());
        const QString after = solar_file_stamp(QDateTime::currentDateTime());
        QVERIFY2(done.startsWith(QStringLiteral("پشتیبان در")), qPrintable(done));
        const QString suggested = FileDialog::lastSuggestedName();
        QVERIFY2(suggested == QStringLiteral("dbphone-%1.mdb").arg(before) ||
                     suggested == QStringLiteral("dbphone-%1.mdb").arg(after),
                 qPrintable(suggested));
        QVERIFY2(QRegularExpression(QStringLiteral("^dbphone-14\\d\\d-\\d\\d-\\d\\d-\\d{4}\\.mdb$"))
                     .match(suggested)
                     .hasMatch(),
                 qPrintable(suggested));
        QCOMPARE(namesInFile(old.fileName()), QStringList{QStringLiteral("علی")});
        // Nothing of the copy's making is left beside it.
        QCOMPARE(QDir(m_program->store().folder()).entryList({QStringLiteral(".backup-*")}, QDir::Hidden),
                 QStringList());
    }

    void backupOverTheDirectoryItselfIsRefused()
    {
        if (DM->ADOConnection.isServer())
            QSKIP("a server's directory is no file to be picked");
        const QString error = run(QStringLiteral("پشتیبان‌گیری…"), DM->ADOConnection.path());
        QVERIFY2(error.contains(QStringLiteral("این خود دفتر تلفن است")), qPrintable(error));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
        QCOMPARE(namesInFile(DM->ADOConnection.path()), QStringList{QStringLiteral("علی")});
    }

    // The directory goes back to the backup while another desk has it open: the
    // windows and that desk read the backup's contacts, and the directory as it was
    // is kept beside it.
    void restoreWhileAnotherDeskHasTheFileOpen()
    {
        if (DM->ADOConnection.isServer())
            QSKIP("restoring a file is refused on a server (restoreIsExplainedOnAServer)");
        const QString backup = fileNamed("backup.mdb");
        run(QStringLiteral("پشتیبان‌گیری…"), backup);
        m_program->store().addContact(1, QStringLiteral("مریم"));
        m_program->store().exec(QStringLiteral("UPDATE Grp SET Name = 'همکاران' WHERE Code = 1"));
        Connection otherDesk;
        otherDesk.open(DM->ADOConnection.path());
        QCOMPARE(namesIn(otherDesk), (QStringList{QStringLiteral("علی"), QStringLiteral("مریم")}));
        for (Dataset* shown : std::initializer_list<Dataset*>{DM->TableSabt, DM->QuerySearch}) {
            shown->Close();
            shown->Open();
            QCOMPARE(shown->RecordCount(), 2);
        }

        const QStringList boxes = restoreFrom(backup, QMessageBox::Yes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("دفتر تلفن از پشتیبان")), qPrintable(boxes[0]));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Phone")),
                 QStringList{QStringLiteral("علی")});
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Grp")),
                 QStringList{QStringLiteral("دوستان")});
        QCOMPARE(namesIn(otherDesk), QStringList{QStringLiteral("علی")});
        QCOMPARE(DM->TableSabt->RecordCount(), 1);
        QCOMPARE(DM->QuerySearch->RecordCount(), 1);
        QVERIFY(DM->TableGroup->Locate(QStringLiteral("Name"), {QStringLiteral("دوستان")}, 0));
        // The other desk writes on into the restored file.
        otherDesk.execute(QStringLiteral("INSERT INTO Phone (Code, Name) VALUES (1, 'رضا')"));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{"2"});

        const QStringList kept = keptCopies();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(boxes[0].contains(kept[0]), qPrintable(boxes[0]));
        QCOMPARE(namesInFile(fileNamed(kept[0])),
                 (QStringList{QStringLiteral("علی"), QStringLiteral("مریم")}));
    }

    // The question comes up with No focused; Escape answers it so, and the
    // restore changes nothing.
    void restoreAnsweredNoChangesNothing()
    {
        if (DM->ADOConnection.isServer())
            QSKIP("restoring a file is refused on a server (restoreIsExplainedOnAServer)");
        const QString backup = fileNamed("backup.mdb");
        run(QStringLiteral("پشتیبان‌گیری…"), backup);
        m_program->store().addContact(1, QStringLiteral("مریم"));
        DefaultButtonWatcher focused;
        const QStringList boxes = restoreFrom(backup, QMessageBox::NoButton);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(QStringLiteral("جایگزین شود؟")), qPrintable(boxes[0]));
        QCOMPARE(focused.answers, QList<QMessageBox::StandardButton>{QMessageBox::No});
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")), QStringList{"2"});
        QCOMPARE(keptCopies(), QStringList());
    }

    // What is not a backup of a directory is refused in Persian before any question,
    // and nothing changes.
    void restoreRefusesWhatIsNoBackup_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a text file") << QStringLiteral("notes.mdb")
                                     << QStringLiteral("پشتیبان دفتر تلفن نیست");
        QTest::newRow("a database of another program")
            << QStringLiteral("other.db") << QStringLiteral("پشتیبان دفتر تلفن نیست");
        QTest::newRow("no file there")
            << QStringLiteral("missing.mdb") << QStringLiteral("پشتیبان دفتر تلفن نیست");
        QTest::newRow("the directory itself") << QString() << QStringLiteral("خود دفتر تلفن است");
    }

    void restoreRefusesWhatIsNoBackup()
    {
        if (DM->ADOConnection.isServer())
            QSKIP("restoring a file is refused on a server (restoreIsExplainedOnAServer)");
        QFETCH(QString, file);
        QFETCH(QString, reason);
        QFile notes(fileNamed("notes.mdb"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("Name,Mobil\n");
        notes.close();
        QFile(fileNamed("other.db")).open(QIODevice::WriteOnly);
        Connection::createFile(fileNamed("other.db"), {QStringLiteral("CREATE TABLE Phone (Name TEXT)")});
        const QString path = file.isEmpty() ? DM->ADOConnection.path() : fileNamed(file);
        const QStringList boxes = restoreFrom(path, QMessageBox::Yes);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].contains(reason), qPrintable(boxes[0]));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);
        // A Persian sentence: no English word of the command line in it.
        QVERIFY2(!boxes[0].contains(QRegularExpression(QStringLiteral("\\b(is|not|the|Cannot)\\b"))),
                 qPrintable(boxes[0]));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Phone")),
                 QStringList{QStringLiteral("علی")});
        QCOMPARE(keptCopies(), QStringList());
    }

    void restoreIsExplainedOnAServer()
    {
        if (!DM->ADOConnection.isServer())
            QSKIP("a file is restored (restoreWhileAnotherDeskHasTheFileOpen)");
        BoxWatcher shown;
        command(QStringLiteral("بازگردانی از پشتیبان…"))->trigger();
        QCOMPARE(shown.texts.size(), 1);
        QVERIFY2(shown.texts[0].contains(QStringLiteral("این دفتر تلفن روی سرور \u2066PostgreSQL\u2069 است")),
                 qPrintable(shown.texts[0]));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT Name FROM Phone")),
                 QStringList{QStringLiteral("علی")});
    }

    // The office's sender, typed in «نشانی فرستنده…», is kept in the store and printed
    // on the envelope with its numbers in their typed order; emptied, the envelope's
    // fixed sender comes back.
    void officeSenderOnTheEnvelope()
    {
        const qint64 row =
            m_program->store().rows(QStringLiteral("SELECT Row FROM Phone")).value(0).toLongLong();
        QVERIFY2(envelopeText(row).contains(QStringLiteral("فرستنده:شركتنیلاسپ")), "the fixed sender first");
        const bool shown = editSender([](SenderAddressDialog& dialog) {
            type(&dialog, QStringLiteral("senderName"), QStringLiteral("دفتر مرکزی پارس"));
            type(&dialog, QStringLiteral("senderFirstLine"), QStringLiteral("شیراز - صندوق پستی ۷۱۳۴۵-۱۱۹۹"));
            type(&dialog, QStringLiteral("senderSecondLine"), QStringLiteral("تلفن 071-32345678"));
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QVERIFY2(shown, "the sender window did not come up");
        QCOMPARE(
            m_program->store().rows(QStringLiteral("SELECT Name, FirstLine, SecondLine FROM SenderAddress")),
            QStringList{QStringLiteral("دفتر مرکزی پارس|شیراز - صندوق پستی ۷۱۳۴۵-۱۱۹۹|تلفن 071-32345678")});

        const QString text = envelopeText(row);
        QVERIFY2(text.contains(QStringLiteral("فرستنده:دفترمرکزیپارس")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("شیراز-صندوقپستی۷۱۳۴۵-۱۱۹۹")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("تلفن071-32345678")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("نیلاسپ")), qPrintable(text));
        // A backup, of a file or of a server, carries the sender along.
        run(QStringLiteral("پشتیبان‌گیری…"), fileNamed("with-sender.mdb"));
        Connection backup;
        backup.open(fileNamed("with-sender.mdb"), Connection::Access::ReadOnly);
        QCOMPARE(SenderAddress::read(backup).name, QStringLiteral("دفتر مرکزی پارس"));

        // The window opens with what is kept; emptied, the fixed sender is printed again.
        QVERIFY(editSender([](SenderAddressDialog& dialog) {
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("senderName"))->text(),
                     QStringLiteral("دفتر مرکزی پارس"));
            for (const char* field : {"senderName", "senderFirstLine", "senderSecondLine"})
                type(&dialog, QLatin1String(field), QString());
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        }));
        QCOMPARE(m_program->store().rows(QStringLiteral("SELECT count(*) FROM SenderAddress")),
                 QStringList{"0"});
        QVERIFY(envelopeText(row).contains(QStringLiteral("فرستنده:شركتنیلاسپ")));
    }

    // Given up, the window keeps nothing.
    void senderWindowGivenUpKeepsNothing()
    {
        QVERIFY(editSender([](SenderAddressDialog& dialog) {
            type(&dialog, QStringLiteral("senderName"), QStringLiteral("دفتر"));
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel),
                              Qt::LeftButton);
        }));
        QVERIFY(SenderAddress::read(DM->ADOConnection).isEmpty());
    }
};

PROGRAM_TEST_MAIN(ToolsMenuTest)
#include "tst_toolsmenu.moc"
