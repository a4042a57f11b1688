#include "data/UnitDM.h"
#include "mainwindow/PhoneSyncDialog.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "sync/CardDavClient.h"
#include "sync/PasswordStore.h"
#include "sync/SyncSettings.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/DavServer.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The sync with a phone from the menu «ابزار»: its two commands, and the set-up
// window driven as the user drives it. The password goes to a temporary config
// folder, with no secret store answering.
class PhoneSyncSetupTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    QTemporaryDir m_config;

    static QAction* command(const QString& caption)
    {
        for (QAction* action : FormMain->Tools->menu()->actions()) {
            if (action->text() == caption)
                return action;
        }
        return nullptr;
    }

    // Picks the set-up command and hands the window to `interaction` once it is up
    // (the command reads the kept password first, in an event loop of its own); the
    // window is closed afterwards unless the interaction ended it.
    static void setUp(const std::function<void(PhoneSyncDialog&)>& interaction)
    {
        bool ran = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<PhoneSyncDialog*>(QApplication::activeModalWidget());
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
        command(QStringLiteral("همگام‌سازی با گوشی…"))->trigger();
        QVERIFY2(ran, "the set-up window did not come up");
    }

    // Types text into the field, Persian letters as a Persian keyboard sends them.
    static void type(PhoneSyncDialog& dialog, const QString& field, const QString& text)
    {
        auto* edit = dialog.findChild<QLineEdit*>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->clear();
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QCOMPARE(edit->text(), text);
    }

    static void clickButton(PhoneSyncDialog& dialog, const QString& name)
    {
        auto* button = dialog.findChild<QPushButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    static bool hasPersianLetters(const QString& text)
    {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return c.unicode() >= 0x0620 && c.unicode() <= 0x06CC; });
    }

    // A port on which nothing listens: one a listener held a moment ago.
    static quint16 closedPort()
    {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        return listener.serverPort();
    }

    int phoneRows() const
    {
        return m_program->store().rows(QStringLiteral("SELECT count(*) FROM Phone")).value(0).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_config.filePath("no-bus").toUtf8());
    }

    void init()
    {
        QFile::remove(PasswordStore::fileLocation());
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("دوستان"));
            store.addContact(1, QStringLiteral("علی"),
                             {QStringLiteral("021"), {}, {}, QStringLiteral("0912")});
        });
    }

    void cleanup() { m_program.reset(); }

    // The two commands stand at the end of the menu, after a separator.
    void commandsEndTheMenu()
    {
        const QList<QAction*> actions = FormMain->Tools->menu()->actions();
        QVERIFY(actions.size() > 3);
        QVERIFY(actions.at(actions.size() - 3)->isSeparator());
        QCOMPARE(actions.at(actions.size() - 2)->text(),
                 QStringLiteral("همگام‌سازی با گوشی…"));
        QCOMPARE(actions.last()->text(), QStringLiteral("همگام‌سازی اکنون"));
    }

    // Without a set-up, or without the password of the one kept, the sync points to
    // the set-up and changes nothing.
    void syncNowWithoutSetUpPointsToIt_data()
    {
        QTest::addColumn<bool>("settingsKept");
        QTest::newRow("nothing set up") << false;
        QTest::newRow("settings kept, no password on this desk") << true;
    }

    void syncNowWithoutSetUpPointsToIt()
    {
        QFETCH(bool, settingsKept);
        SyncSettings kept;
        kept.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        kept.user = QStringLiteral("phone");
        kept.book = QUrl(kept.server.toString() + QStringLiteral("phone/book/"));
        kept.fallbackGroup = QStringLiteral("دوستان");
        if (settingsKept)
            SyncSettings::write(DM->ADOConnection, kept);
        const int boxes = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::Ok);
        command(QStringLiteral("همگام‌سازی اکنون"))->trigger();
        QCOMPARE(MessageBox::shownCount(), boxes + 1);
        const QString text = MessageBox::lastText();
        QVERIFY2(text.contains(QStringLiteral("«همگام‌سازی با گوشی…»")),
                 qPrintable(text));
        QCOMPARE(MessageBox::lastIcon(), QMessageBox::Information);
        QCOMPARE(phoneRows(), 1);
        QCOMPARE(SyncSettings::read(DM->ADOConnection).has_value(), settingsKept);
        QVERIFY(!QFile::exists(PasswordStore::fileLocation()));
    }

    // An address where no server answers, or a password the server refuses: the
    // error in Persian, no address book to choose, and nothing kept when the user
    // gives up.
    void accountRefusedShowsAPersianErrorAndKeepsNothing_data()
    {
        QTest::addColumn<bool>("serverRuns");
        QTest::newRow("nothing listens at the address") << false;
        QTest::newRow("wrong password") << true;
    }

    void accountRefusedShowsAPersianErrorAndKeepsNothing()
    {
        QFETCH(bool, serverRuns);
        DavServer server(DavServer::Kind::Radicale);
        if (serverRuns && !server.missing().isEmpty())
            QSKIP(qPrintable(server.missing()));
        QVERIFY2(!serverRuns || server.start(), qPrintable(server.error()));
        const QString address = serverRuns ? server.baseUrl().toString()
                                           : QStringLiteral("http://127.0.0.1:%1/").arg(closedPort());
        QString error;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int booksShown = -1;
        setUp([&](PhoneSyncDialog& dialog) {
            type(dialog, QStringLiteral("server"), address);
            type(dialog, QStringLiteral("user"), server.user());
            type(dialog, QStringLiteral("password"), QStringLiteral("not the password"));
            MessageBox::setNextAnswer(QMessageBox::Ok);
            clickButton(dialog, QStringLiteral("findBooks"));
            error = MessageBox::lastText();
            icon = MessageBox::lastIcon();
            booksShown = dialog.findChild<QListWidget*>(QStringLiteral("books"))->count();
            // OK without an address book keeps the window up.
            MessageBox::setNextAnswer(QMessageBox::Ok);
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            QVERIFY(dialog.isVisible());
        });
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY2(hasPersianLetters(error), qPrintable(error));
        QCOMPARE(booksShown, 0);
        QVERIFY(!SyncSettings::read(DM->ADOConnection));
        QVERIFY(!QFile::exists(PasswordStore::fileLocation()));
    }

    // A certificate the system does not trust is shown with its fingerprint; No,
    // the answer of Enter, trusts nothing, and Yes lets the search go on.
    void untrustedCertificateIsTrustedOnlyWhenTheUserSaysSo()
    {
        DavServer server(DavServer::Kind::Radicale, true);
        if (!server.missing().isEmpty())
            QSKIP(qPrintable(server.missing()));
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(server.certificatePath());
        QCOMPARE(certificates.size(), 1);
        const QString fingerprint =
            QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex(':'));

        QString question;
        QString trustedAfterNo = QStringLiteral("not read");
        QString trustedAfterYes;
        QString afterYes;
        setUp([&](PhoneSyncDialog& dialog) {
            type(dialog, QStringLiteral("server"), server.baseUrl().toString());
            type(dialog, QStringLiteral("user"), server.user());
            type(dialog, QStringLiteral("password"), server.password());
            MessageBox::setNextAnswer(QMessageBox::No);
            clickButton(dialog, QStringLiteral("findBooks"));
            question = MessageBox::lastText();
            trustedAfterNo = dialog.settings().trustedFingerprint;
            // A new user has no address book on Radicale: the window says so.
            MessageBox::setNextAnswer(QMessageBox::Yes);
            BoxWatcher boxes;
            clickButton(dialog, QStringLiteral("findBooks"));
            afterYes = boxes.texts.join(u'\n');
            trustedAfterYes = dialog.settings().trustedFingerprint;
        });
        QVERIFY2(question.contains(fingerprint, Qt::CaseInsensitive), qPrintable(question));
        QCOMPARE(trustedAfterNo, QString());
        QCOMPARE(trustedAfterYes.toLower(), fingerprint.toLower());
        QVERIFY2(afterYes.contains(QStringLiteral("«ساختن»")), qPrintable(afterYes));
        QVERIFY(!SyncSettings::read(DM->ADOConnection));
    }

    // The whole set-up as a user does it on Radicale: the address books found (none
    // for a new user), one made, the group and the interval chosen; then the
    // settings and the password kept, where the password went said, and the first
    // sync puts the directory's contact on the server.
    void setUpThenSyncNow()
    {
        DavServer server(DavServer::Kind::Radicale);
        if (!server.missing().isEmpty())
            QSKIP(qPrintable(server.missing()));
        QVERIFY2(server.start(), qPrintable(server.error()));
        BoxWatcher boxes;
        QUrl made;
        setUp([&](PhoneSyncDialog& dialog) {
            type(dialog, QStringLiteral("server"), server.baseUrl().toString());
            type(dialog, QStringLiteral("user"), server.user());
            type(dialog, QStringLiteral("password"), server.password());
            clickButton(dialog, QStringLiteral("findBooks"));
            type(dialog, QStringLiteral("newBookName"), QStringLiteral("دفتر تلفن خانه"));
            clickButton(dialog, QStringLiteral("createBook"));
            const QListWidgetItem* chosen =
                dialog.findChild<QListWidget*>(QStringLiteral("books"))->currentItem();
            QVERIFY(chosen);
            QCOMPARE(chosen->text(), QStringLiteral("دفتر تلفن خانه"));
            made = chosen->data(Qt::UserRole).toUrl();
            QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("fallbackGroup"))->currentText(),
                     QStringLiteral("گوشی"));
            auto* interval = dialog.findChild<QSpinBox*>(QStringLiteral("interval"));
            interval->setValue(15);
            QCOMPARE(interval->text(), QStringLiteral("۱۵ دقیقه"));
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        const std::optional<SyncSettings> kept = SyncSettings::read(DM->ADOConnection);
        QVERIFY(kept);
        QCOMPARE(kept->server, server.baseUrl());
        QCOMPARE(kept->user, server.user());
        QCOMPARE(kept->book, made);
        QCOMPARE(kept->fallbackGroup, QStringLiteral("گوشی"));
        QCOMPARE(kept->intervalMinutes, 15);
        QCOMPARE(PasswordStore::load(server.baseUrl(), server.user()), server.password());
        QVERIFY(boxes.texts.size() >= 3);
        QVERIFY2(boxes.texts.at(0).contains(QStringLiteral("«ساختن»")), qPrintable(boxes.texts.at(0)));
        // The path keeps its direction inside the Persian sentence.
        QVERIFY2(boxes.texts.at(1).contains(QChar(0x2066) + PasswordStore::fileLocation() + QChar(0x2069)),
                 qPrintable(boxes.texts.at(1)));
        QCOMPARE(boxes.icons.at(2), QMessageBox::Information);

        CardDavAccount account;
        account.server = server.baseUrl();
        account.user = server.user();
        account.password = server.password();
        CardDavClient phone(account);
        QCOMPARE(phone.cards(made).size(), 1);

        // Nothing changed since: «همگام‌سازی اکنون» says so, with the kept password.
        const int before = boxes.texts.size();
        command(QStringLiteral("همگام‌سازی اکنون"))->trigger();
        QCOMPARE(boxes.texts.size(), before + 1);
        QCOMPARE(boxes.icons.last(), QMessageBox::Information);
        QCOMPARE(phoneRows(), 1);
    }

    // The set-up again shows what is kept, and OK as it stands keeps it unchanged.
    void setUpShowsWhatIsKept()
    {
        SyncSettings kept;
        kept.server = QUrl(QStringLiteral("https://dav.example.org/"));
        kept.user = QStringLiteral("maryam");
        kept.book = QUrl(QStringLiteral("https://dav.example.org/maryam/contacts/"));
        kept.fallbackGroup = QStringLiteral("دوستان");
        kept.intervalMinutes = 30;
        SyncSettings::write(DM->ADOConnection, kept);
        PasswordStore::save(kept.server, kept.user, QStringLiteral("kept password"));
        setUp([&](PhoneSyncDialog& dialog) {
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("server"))->text(), kept.server.toString());
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("user"))->text(), kept.user);
            QCOMPARE(dialog.password(), QStringLiteral("kept password"));
            QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("password"))->echoMode(),
                     QLineEdit::Password);
            QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("fallbackGroup"))->currentText(),
                     QStringLiteral("دوستان"));
            const SyncSettings shown = dialog.settings();
            QCOMPARE(shown.book, kept.book);
            QCOMPARE(dialog.findChild<QListWidget*>(QStringLiteral("books"))->currentItem()->text(),
                     QStringLiteral("contacts"));
            QCOMPARE(shown.intervalMinutes, 30);
            // Another server: the address books of the one before are not offered.
            type(dialog, QStringLiteral("server"), QStringLiteral("https://cloud.example.net/"));
            QCOMPARE(dialog.settings().book, QUrl());
        });
        QCOMPARE(SyncSettings::read(DM->ADOConnection)->server, kept.server);
    }

    // The timer's sync says nothing while it cannot reach the server, but once.
    void automaticSyncShowsAFailureOnce()
    {
        SyncSettings kept;
        kept.server = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
        kept.user = QStringLiteral("phone");
        kept.book = QUrl(kept.server.toString() + QStringLiteral("phone/book/"));
        kept.fallbackGroup = QStringLiteral("دوستان");
        kept.intervalMinutes = 5;
        SyncSettings::write(DM->ADOConnection, kept);
        PasswordStore::save(kept.server, kept.user, QStringLiteral("secret"));
        BoxWatcher boxes;
        FormMain->Tools->syncAutomatically();
        FormMain->Tools->syncAutomatically();
        QCOMPARE(boxes.icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
        QVERIFY2(hasPersianLetters(boxes.texts.first()), qPrintable(boxes.texts.first()));
        QCOMPARE(phoneRows(), 1);
    }
};

PROGRAM_TEST_MAIN(PhoneSyncSetupTest)
#include "tst_phonesyncsetup.moc"
