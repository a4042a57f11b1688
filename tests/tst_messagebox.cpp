/*
 * Exercises the MessageBox wrapper in two ways: with a canned answer from setNextAnswer, and with
 * a real modal box driven from inside its own event loop. Each test arms whenBoxIsUp before the
 * blocking call, because the zero-delay timer fires only once the box's modal loop runs; the
 * callback records what it sees, then answers or closes the box. The shared counters shownCount,
 * lastText and lastIcon are read after the call, and a canned answer serves a single call only.
 */
#include "tests/support/ProgramTestMain.h"
#include "tests/support/VisualOrder.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

namespace {

// Selects which MessageBox function ask() calls.
enum class Kind
{
    Question,
    QuestionNoByDefault,
    ConfirmOkCancel,
    Information,
    Error,
};

// Information and Error give no answer, so ask() reports NoButton for them; title reaches only the
// Error box.
QMessageBox::StandardButton ask(Kind kind, const QString& text, const QString& title = {})
{
    switch (kind) {
    case Kind::Question:
        return MessageBox::question(text);
    case Kind::QuestionNoByDefault:
        return MessageBox::questionNoByDefault(text);
    case Kind::ConfirmOkCancel:
        return MessageBox::confirmOkCancel(text);
    case Kind::Information:
        MessageBox::information(text);
        break;
    case Kind::Error:
        MessageBox::error(text, title);
        break;
    }
    return QMessageBox::NoButton;
}

// Null when no modal widget is active or the active one is not a QMessageBox.
QMessageBox* shownBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// Runs `act` on the box once it is up, from inside its modal loop. The timer dies with
// `context`, so a box that never shows leaves nothing behind for later tests.
void whenBoxIsUp(QObject* context, std::function<void(QMessageBox*)> act)
{
    // With zero delay the timer fires on the next event-loop pass, which for a shown box is its
    // own modal loop, so act runs while the caller is still blocked in the MessageBox call.
    QTimer::singleShot(0, context, [act] {
        if (QMessageBox* box = shownBox())
            act(box);
    });
}

// Sample Persian text shared by most tests, compared unchanged against what the box and the
// counters report.
const QString persianText = QString::fromUtf8("آیا این شماره حذف شود؟");

} // namespace

// Lets Kind serve as a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(Kind)

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void nextAnswerAnswersWithoutShowing_data();
    void nextAnswerAnswersWithoutShowing();
    void nextAnswerIsUsedOnce();
    void userAnswers_data();
    void userAnswers();
    void boxLooks_data();
    void boxLooks();
    void buttonCaptionsAreJoined_data();
    void buttonCaptionsAreJoined();
    void fullStopEndsTheSentenceOnTheLeft_data();
    void fullStopEndsTheSentenceOnTheLeft();
    void overLongTextsAreCut_data();
    void overLongTextsAreCut();
};

void TestMessageBox::nextAnswerAnswersWithoutShowing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QMessageBox::StandardButton>("expectedResult");
    QTest::addColumn<QMessageBox::Icon>("expectedIcon");

    QTest::newRow("question, yes") << Kind::Question << QMessageBox::Yes << QMessageBox::Yes
                                   << QMessageBox::Question;
    QTest::newRow("question, no") << Kind::Question << QMessageBox::No << QMessageBox::No
                                  << QMessageBox::Question;
    QTest::newRow("confirm, cancel") << Kind::ConfirmOkCancel << QMessageBox::Cancel << QMessageBox::Cancel
                                     << QMessageBox::Question;
    // Information and error boxes have no answer to give, so even a canned Ok comes back as
    // NoButton; only the icon tells the two apart.
    QTest::newRow("information") << Kind::Information << QMessageBox::Ok << QMessageBox::NoButton
                                 << QMessageBox::Information;
    QTest::newRow("error") << Kind::Error << QMessageBox::Ok << QMessageBox::NoButton
                           << QMessageBox::Critical;
}

void TestMessageBox::nextAnswerAnswersWithoutShowing()
{
    QFETCH(Kind, kind);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QMessageBox::StandardButton, expectedResult);
    QFETCH(QMessageBox::Icon, expectedIcon);

    QObject context;
    bool shown = false;
    whenBoxIsUp(&context, [&](QMessageBox* box) {
        shown = true;
        box->close();
    });
    const int countBefore = MessageBox::shownCount();

    MessageBox::setNextAnswer(answer);
    QCOMPARE(ask(kind, persianText), expectedResult);

    // Gives the armed timer its turn now; with a canned answer no box is modal, so shownBox() is
    // null and the callback never runs.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // A canned answer still counts as a shown box and updates the last text and icon.
    QCOMPARE(MessageBox::shownCount(), countBefore + 1);
    QCOMPARE(MessageBox::lastText(), persianText);
    QCOMPARE(MessageBox::lastIcon(), expectedIcon);
}

void TestMessageBox::nextAnswerIsUsedOnce()
{
    QObject context;
    MessageBox::setNextAnswer(QMessageBox::No);
    QCOMPARE(MessageBox::question("first"), QMessageBox::No);

    bool shown = false;
    whenBoxIsUp(&context, [&](QMessageBox* box) {
        shown = true;
        box->button(QMessageBox::Yes)->click();
    });
    // The canned No was used up by the first call, so this call shows a real box, which the
    // callback answers with Yes.
    QCOMPARE(MessageBox::question("second"), QMessageBox::Yes);
    QVERIFY(shown);
    QCOMPARE(MessageBox::lastText(), "second");
}

// The ways userAnswers() works the box from inside its modal loop.
enum class UserAction
{
    ClickYes,
    ClickNo,
    ClickOk,
    ClickCancel,
    PressEscape,
    PressEnter,
    CloseFromTitleBar,
};
Q_DECLARE_METATYPE(UserAction)

void TestMessageBox::userAnswers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<UserAction>("action");
    QTest::addColumn<QMessageBox::StandardButton>("expected");

    QTest::newRow("question, yes") << Kind::Question << UserAction::ClickYes << QMessageBox::Yes;
    QTest::newRow("question, no") << Kind::Question << UserAction::ClickNo << QMessageBox::No;
    // Escape answers No in a Yes/No box; in an Ok/Cancel box it answers Cancel.
    QTest::newRow("question, escape") << Kind::Question << UserAction::PressEscape << QMessageBox::No;
    QTest::newRow("question, enter") << Kind::Question << UserAction::PressEnter << QMessageBox::Yes;
    // Where Yes takes a risk, Enter alone does not take it.
    QTest::newRow("question no by default, enter")
        << Kind::QuestionNoByDefault << UserAction::PressEnter << QMessageBox::No;
    QTest::newRow("question no by default, yes")
        << Kind::QuestionNoByDefault << UserAction::ClickYes << QMessageBox::Yes;
    // Neither Yes nor No: the user closed the box without answering.
    QTest::newRow("question, title bar close")
        << Kind::Question << UserAction::CloseFromTitleBar << QMessageBox::Cancel;
    QTest::newRow("confirm, ok") << Kind::ConfirmOkCancel << UserAction::ClickOk << QMessageBox::Ok;
    QTest::newRow("confirm, cancel") << Kind::ConfirmOkCancel << UserAction::ClickCancel
                                     << QMessageBox::Cancel;
    QTest::newRow("confirm, escape") << Kind::ConfirmOkCancel << UserAction::PressEscape
                                     << QMessageBox::Cancel;
    QTest::newRow("confirm, title bar close")
        << Kind::ConfirmOkCancel << UserAction::CloseFromTitleBar << QMessageBox::Cancel;
}

void TestMessageBox::userAnswers()
{
    QFETCH(Kind, kind);
    QFETCH(UserAction, action);
    QFETCH(QMessageBox::StandardButton, expected);

    QObject context;
    whenBoxIsUp(&context, [action](QMessageBox* box) {
        switch (action) {
        case UserAction::ClickYes:
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            break;
        case UserAction::ClickNo:
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
            break;
        case UserAction::ClickOk:
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            break;
        case UserAction::ClickCancel:
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
            break;
        case UserAction::PressEscape:
            QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
            break;
        case UserAction::PressEnter:
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            break;
        case UserAction::CloseFromTitleBar:
            // close() stands in for the title bar's close button, so no button is pressed.
            box->close();
            break;
        }
    });
    QCOMPARE(ask(kind, persianText), expected);
    // The answer returns only after the box is gone, so no modal box is left over for the next
    // test.
    QCOMPARE(shownBox(), nullptr);
}

void TestMessageBox::boxLooks_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QMessageBox::Icon>("expectedIcon");
    QTest::addColumn<QMessageBox::StandardButtons>("expectedButtons");

    const QString programName = QString::fromUtf8("دفتر تلفن");
    // An empty title makes the box use the program's name as its window title.
    QTest::newRow("question") << Kind::Question << QString() << programName << QMessageBox::Question
                              << (QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("confirm") << Kind::ConfirmOkCancel << QString() << programName << QMessageBox::Question
                             << (QMessageBox::Ok | QMessageBox::Cancel);
    QTest::newRow("information") << Kind::Information << QString() << programName << QMessageBox::Information
                                 << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("error") << Kind::Error << QString() << programName << QMessageBox::Critical
                           << QMessageBox::StandardButtons(QMessageBox::Ok);
    QTest::newRow("error with a title")
        << Kind::Error << QString::fromUtf8("خطای پایگاه داده") << QString::fromUtf8("خطای پایگاه داده")
        << QMessageBox::Critical << QMessageBox::StandardButtons(QMessageBox::Ok);
}

void TestMessageBox::boxLooks()
{
    QFETCH(Kind, kind);
    QFETCH(QString, title);
    QFETCH(QString, expectedTitle);
    QFETCH(QMessageBox::Icon, expectedIcon);
    QFETCH(QMessageBox::StandardButtons, expectedButtons);

    // Text from the store is shown as it is, never read as markup.
    const QString text = "<b>" + persianText + "</b>";
    // Read while the box is up and checked once it is gone, so a failing check
    // cannot leave the box waiting for an answer.
    struct Look
    {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    // Stays empty if the box never showed; QVERIFY(look) then fails cleanly instead of
    // dereferencing an empty optional.
    std::optional<Look> look;
    QObject context;
    whenBoxIsUp(&context, [&](QMessageBox* box) {
        look = Look{box->windowTitle(),     box->text(),           box->textFormat(), box->icon(),
                    box->standardButtons(), box->layoutDirection()};
        box->close();
    });
    ask(kind, text, title);

    QVERIFY(look);
    QCOMPARE(look->title, expectedTitle);
    QCOMPARE(look->text, text);
    // The <b> tags come back in text() and the format is PlainText, so they show as characters
    // rather than bold.
    QCOMPARE(look->format, Qt::PlainText);
    QCOMPARE(look->icon, expectedIcon);
    QCOMPARE(look->buttons, expectedButtons);
    // Every box kind is laid out right to left.
    QCOMPARE(look->direction, Qt::RightToLeft);
}

void TestMessageBox::buttonCaptionsAreJoined_data()
{
    QTest::addColumn<Kind>("kind");
    // Captions are compared as shown, without the '&' of the Qt text quoted below, so the shown
    // captions carry no mnemonic mark.
    QTest::addColumn<QStringList>("expectedCaptions");

    // The Persian texts for Yes and No are "&بله" (Qt's) and "&خير".
    QTest::newRow("question") << Kind::Question
                              << QStringList{QString::fromUtf8("بله"), QString::fromUtf8("خير")};
    QTest::newRow("confirm") << Kind::ConfirmOkCancel
                             << QStringList{QString::fromUtf8("تأیید"), QString::fromUtf8("انصراف")};
    QTest::newRow("information") << Kind::Information << QStringList{QString::fromUtf8("تأیید")};
}

// The program's boxes show Persian captions with their letters joined, and the
// keyboard still answers them.
void TestMessageBox::buttonCaptionsAreJoined()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, expectedCaptions);

    QStringList captions;
    QList<QKeySequence> shortcuts;
    QObject context;
    whenBoxIsUp(&context, [&](QMessageBox* box) {
        // Buttons are read in this fixed order, not their on-screen order, so each expected list
        // follows the order Yes, No, Ok, Cancel.
        for (const QMessageBox::StandardButton kind :
             {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel}) {
            if (QAbstractButton* button = box->button(kind)) {
                captions << button->text();
                shortcuts << button->shortcut();
            }
        }
        // Escape closes the box once it has been read; the answer itself is not checked here.
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    });
    ask(kind, persianText);
    QCOMPARE(captions, expectedCaptions);
    // Alt and the caption's first letter still answer Yes and No, as Qt's captions offer.
    if (kind == Kind::Question)
        QCOMPARE(shortcuts, QList<QKeySequence>({QKeySequence(Qt::ALT | Qt::Key(0x0628)),
                                                 QKeySequence(Qt::ALT | Qt::Key(0x062E))}));
}

void TestMessageBox::fullStopEndsTheSentenceOnTheLeft_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("endsWithFullStop");

    // The entry window's results, as the window says them.
    QTest::newRow("saved") << QStringLiteral(".اطلاعات ثبت شد ") << true;
    QTest::newRow("edited") << QStringLiteral(".ويرايش شد") << true;
    QTest::newRow("deleted") << QStringLiteral(".حذف شد") << true;
    // A sentence without a leading stop reads right to left as before.
    QTest::newRow("not found") << QStringLiteral("گروه پيدا نشد") << false;
}

void TestMessageBox::fullStopEndsTheSentenceOnTheLeft()
{
    QFETCH(QString, text);
    QFETCH(bool, endsWithFullStop);

    struct Shown
    {
        QString title;
        QString boxText;
        QString labelText;
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
    };
    std::optional<Shown> shown;
    QObject context;
    whenBoxIsUp(&context, [&](QMessageBox* box) {
        // Qt's own message label, found by its object name; if it is missing, shown stays empty
        // and the QVERIFY below fails.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label)
            shown = Shown{box->windowTitle(),
                          box->text(),
                          label->text(),
                          label->font(),
                          label->layoutDirection(),
                          QStyle::visualAlignment(label->layoutDirection(), label->alignment())};
        QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    });
    MessageBox::information(text);

    QVERIFY(shown);
    QCOMPARE(shown->title, QString::fromUtf8("دفتر تلفن"));
    QCOMPARE(shown->boxText, text);
    QCOMPARE(MessageBox::lastText(), text);
    QCOMPARE(shown->labelText, text);
    // Against the icon, on the right of the box, like every other message.
    QVERIFY(shown->alignment & Qt::AlignRight);

    // One span per character of the label text; labelText was checked equal to text, so indices
    // into text also index the spans.
    const QList<VisualOrder::Span> spans =
        VisualOrder::characterSpans(shown->labelText, shown->font, shown->direction);
    // Both bounds start beyond any real coordinate, so the first letter sets them.
    qreal lettersLeft = 1e9;
    qreal lettersRight = -1e9;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isLetter()) {
            lettersLeft = qMin(lettersLeft, spans[i].left);
            lettersRight = qMax(lettersRight, spans[i].right);
        }
    }
    // The first letter typed stands rightmost: the sentence reads right to left.
    const int firstLetter = int(text.indexOf(QRegularExpression(QStringLiteral("\\p{L}"))));
    QCOMPARE(spans[firstLetter].right, lettersRight);
    if (endsWithFullStop) {
        // The stop at index 0 must end at or to the left of the leftmost letter, past the
        // sentence's end in right-to-left reading.
        QVERIFY2(spans[0].right <= lettersLeft, qPrintable(QStringLiteral("stop at %1..%2, letters from %3")
                                                               .arg(spans[0].left)
                                                               .arg(spans[0].right)
                                                               .arg(lettersLeft)));
    }
}

void TestMessageBox::overLongTextsAreCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<int>("lines");
    // Five million units on one line; the box should show the first 300 units and one marker
    // character after them.
    const QString line = QStringLiteral("line 1: ") + QString(5000000, QChar(0x0628));
    QTest::newRow("one line of megabytes") << line << line.left(300) + QChar(0x2026) << 1;
    QStringList many;
    // 100000 short lines, of which the box keeps 41, starting with the first ones.
    for (int i = 1; i <= 100000; ++i)
        many << QStringLiteral("line %1: a byte that is not UTF-8").arg(i);
    QTest::newRow("a hundred thousand lines")
        << many.join(u'\n') << QStringLiteral("line 1: a byte that is not UTF-8\nline 2:") << 41;
    // A surrogate pair across the cut is left out whole.
    const QString emoji =
        QString(299, QLatin1Char('a')) + QStringLiteral("😀") + QString(10, QLatin1Char('b'));
    QTest::newRow("a character of two units at the cut")
        << emoji << QString(299, QLatin1Char('a')) + QChar(0x2026) << 1;
    // A line of exactly 300 units is within the limit and is not cut, and the empty line still
    // counts toward the 3 lines.
    const QString fitting = QString(300, QLatin1Char('c')) + QStringLiteral("\n\n") + persianText;
    QTest::newRow("fitting text, empty line kept") << fitting << fitting << 3;
}

// A box sizes itself to its text: an error that quotes a file of megabytes comes
// up at once with a text that fits a screen.
void TestMessageBox::overLongTextsAreCut()
{
    QFETCH(QString, text);
    QFETCH(QString, shownStart);
    QFETCH(int, lines);
    QString shown;
    QObject context;
    whenBoxIsUp(&context, [&](QMessageBox* box) {
        shown = box->text();
        box->close();
    });
    QElapsedTimer timer;
    timer.start();
    MessageBox::error(text);
    // The whole call, with the box shown and closed, must take under five seconds.
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(shown.startsWith(shownStart), qPrintable(shown.left(400)));
    // Lines are counted as newlines plus one, so empty lines count too.
    QCOMPARE(shown.count(u'\n') + 1, lines);
    // At most 41 lines of 300 units, each plus one more unit for its newline or marker: 12341
    // units in all.
    QVERIFY(shown.size() <= 41 * 301);
    // lastText records the text as cut, not the text the caller passed in.
    QCOMPARE(MessageBox::lastText(), shown);
}

PROGRAM_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
