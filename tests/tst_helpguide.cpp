/*
 * Tests that pressing F1 in each window of the program brings up a modal HelpGuide over that
 * window, and that the guide's text is Persian. init builds a fresh TestProgram holding one group
 * and one contact before every test function, and cleanup destroys it. pressF1In hooks the next
 * modal run, captures the guide's parent window and plain text, and rejects the guide so the run
 * ends. The language test counts letters by Unicode script and scans for Arabic yeh or kaf inside
 * words.
 */
#include "browse/UnitSearch.h"
#include "entry/UnitSabt.h"
#include "mainwindow/UnitMain.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ModalRun.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/DBGrid.h"
#include "widgets/HelpGuide.h"

#include <QRegularExpression>
#include <QTextBrowser>

// F1 brings the program's Persian guide up over the window it is pressed in,
// whether that window runs modally or not.
class HelpGuideTest : public QObject
{
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so no window or data state carries from one test row
    // to the next.
    std::unique_ptr<TestProgram> m_program;

    // Presses F1 in the focused control of `window` and returns the guide that
    // came up, closed again, with the window it came up over; the guide's text
    // is kept in `text`.
    static void pressF1In(QWidget* window, QWidget** shownOver, QString* text)
    {
        // F1 must reach a control inside `window`; activating it first makes it the window that
        // owns keyboard focus.
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Falls back to the window itself when no control has focus; the check below stops the key
        // from going to another window.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QVERIFY2(target->window() == window, qPrintable(target->objectName()));
        bool ran = false;
        // The hook is set before the key click so that it is in place when the guide's modal run
        // starts; rejecting the guide ends that run.
        duringNextModalRun(
            [&](QWidget* modal) {
                auto* guide = qobject_cast<HelpGuide*>(modal);
                // Any other modal window is passed over, so `shownOver` and `text` are set only by
                // a HelpGuide.
                if (!guide)
                    return;
                *shownOver = guide->parentWidget() ? guide->parentWidget()->window() : nullptr;
                *text = guide->text()->toPlainText();
                guide->reject();
            },
            &ran);
        QTest::keyClick(target, Qt::Key_F1);
        QVERIFY2(ran, "F1 showed no modal window");
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("خانواده"));
            store.addContact(1, QStringLiteral("بهرام"), {QStringLiteral("021-44001122")});
        });
    }

    void cleanup() { m_program.reset(); }

    void f1ShowsTheGuideInEveryWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "main";
        QTest::newRow("search window") << "search";
        QTest::newRow("entry window from the main window") << "entry";
        QTest::newRow("entry window opened modally from the search") << "entry from search";
    }

    void f1ShowsTheGuideInEveryWindow()
    {
        QFETCH(QString, window);
        QWidget* shownOver = nullptr;
        QString text;
        QWidget* expected = nullptr;
        if (window == QLatin1String("main")) {
            FormMain->Show();
            expected = FormMain;
            pressF1In(FormMain, &shownOver, &text);
        } else if (window == QLatin1String("search")) {
            BrowseDriver::openSearchWindow();
            // Gives focus to a control inside the search window, so F1 is pressed there rather
            // than on the window alone.
            FormSearch->ESearch->setFocus();
            expected = FormSearch;
            pressF1In(FormSearch, &shownOver, &text);
        } else if (window == QLatin1String("entry")) {
            EntryWindowDriver::openForNewContact();
            expected = FSabt;
            pressF1In(FSabt, &shownOver, &text);
            // Closing the guide must leave the entry window open.
            QVERIFY(FSabt->isVisible());
        } else {
            BrowseDriver::openSearchWindow();
            // Clicking this button and waiting for the result fills the grid, so Return on the
            // grid has a row to open.
            FormSearch->BitBtn3->click();
            BrowseDriver::waitForSearchResult();
            FormSearch->DBGrid1->setFocus();
            expected = FSabt;
            // The callback runs while the entry window is itself modal, so the guide opens from a
            // nested modal run; the hook must be in place before Return opens the entry window.
            duringModalRun(FSabt, [&] { pressF1In(FSabt, &shownOver, &text); });
            QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Return);
        }
        QCOMPARE(shownOver, expected);
        QVERIFY2(text.contains(QStringLiteral("راهنمای دفتر تلفن")), qPrintable(text));
    }

    // The guide reads in Persian: its letters are Persian but for the program's
    // commands and the names of other programs, and its words are spelt with
    // the Persian ی and ک, Arabic ي and ك standing only as letters of their own.
    void theGuideIsPersian()
    {
        HelpGuide guide;
        QCOMPARE(guide.windowTitle(), QStringLiteral("راهنما"));
        QCOMPARE(guide.layoutDirection(), Qt::RightToLeft);
        const QString text = guide.text()->toPlainText();
        int persian = 0;
        int latin = 0;
        for (const QChar c : text) {
            // Unicode has no separate Persian script, so Persian letters are counted under
            // Script_Arabic.
            if (c.isLetter() && c.script() == QChar::Script_Arabic)
                ++persian;
            else if (c.isLetter() && c.script() == QChar::Script_Latin)
                ++latin;
        }
        // The guide needs more than 1500 Persian letters, and Latin letters must be fewer than a
        // fifth of them; with 2000 Persian letters, up to 399 Latin ones pass.
        QVERIFY2(persian > 1500 && latin * 5 < persian,
                 qPrintable(QStringLiteral("%1 Persian, %2 Latin letters").arg(persian).arg(latin)));
        // Matches each whitespace-delimited run that contains U+064A or U+0643; a match of size 1
        // means the letter stands alone, while any word spelt with one of them fails.
        static const QRegularExpression arabicYehOrKaf(QStringLiteral("\\S*[\\x{064A}\\x{0643}]\\S*"));
        for (const QRegularExpressionMatch& word : arabicYehOrKaf.globalMatch(text))
            QVERIFY2(word.captured().size() == 1, qPrintable(word.captured()));
        for (const QString& topic :
             {QStringLiteral("کلیدها"), QStringLiteral("F1"), QStringLiteral("F5"), QStringLiteral("F10"),
              QStringLiteral("پنجره‌ها"), QStringLiteral("منوی «ابزار»"), QStringLiteral("پشتیبان"),
              QStringLiteral("دفتر مشترک اداره"), QStringLiteral("همگام‌سازی با گوشی"),
              QStringLiteral("پیش‌نمایش چاپ")})
            QVERIFY2(text.contains(topic), qPrintable(topic));
    }
};

PROGRAM_TEST_MAIN(HelpGuideTest)
#include "tst_helpguide.moc"
