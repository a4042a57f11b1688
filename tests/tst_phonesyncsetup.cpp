#include "data/UnitDM.h"
#include "mainwindow/PhoneSyncDialog.h"
#include "mainwindow/ToolsMenu.h"
#include "mainwindow/UnitMain.h"
#include "sync/PasswordStore.h"
#include "sync/SyncSettings.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/MessageBox.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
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

    // Picks the set-up command and hands the window to `interaction` once it is up;
    // the window is closed afterwards unless the interaction ended it.
    static void setUp(const std::function<void(PhoneSyncDialog&)>& interaction)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<PhoneSyncDialog*>(QApplication::activeModalWidget());
            ran = true;
            if (!dialog)
                return;
            auto closeIt = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            interaction(*dialog);
        });
        command(QStringLiteral("همگام‌سازی با گوشی…"))->trigger();
        QVERIFY2(ran, "the set-up window did not come up");
    }

    static void type(PhoneSyncDialog& dialog, const QString& field, const QString& text)
    {
        auto* edit = dialog.findChild<QLineEdit*>(field);
        QVERIFY2(edit, qPrintable(field));
        edit->clear();
        QTest::keyClicks(edit, text);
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

    // An address where no server answers: the error in Persian, no address book to
    // choose, and nothing kept when the user gives up.
    void wrongAddressShowsAPersianErrorAndKeepsNothing()
    {
        QString error;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int booksShown = -1;
        setUp([&](PhoneSyncDialog& dialog) {
            type(dialog, QStringLiteral("server"), QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
            type(dialog, QStringLiteral("user"), QStringLiteral("phone"));
            type(dialog, QStringLiteral("password"), QStringLiteral("secret"));
            MessageBox::setNextAnswer(QMessageBox::Ok);
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("findBooks")), Qt::LeftButton);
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
};

PROGRAM_TEST_MAIN(PhoneSyncSetupTest)
#include "tst_phonesyncsetup.moc"
