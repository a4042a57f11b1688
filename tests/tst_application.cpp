/*
 * Checks two things the program's application object gives every window: right-to-left layout with
 * font substitutes and Qt's Persian button texts, and exactly one error box for an exception that
 * escapes an event handler. Each data row names a handler and a failure. The same failing lambda
 * is wired into a button's click, an edit's key press and the form's key-down hook, but only the
 * row's handler calls it. The row's trigger runs twice, and MessageBox's shown count, last text
 * and icon are compared against the count taken beforehand, because that count is shared by the
 * whole run.
 */
#include "store/Conversions.h"
#include "store/DatabaseError.h"
#include "tests/support/ProgramTestMain.h"
#include "widgets/Form.h"
#include "widgets/MessageBox.h"

#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <stdexcept>

namespace {

// An edit whose key handling fails the way a store error inside a handler does.
class ThrowingEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    // Called for every key the edit gets, in place of QLineEdit's own key handling, so the edit
    // never takes typed text; it must be set before any key arrives.
    std::function<void()> fail;

protected:
    void keyPressEvent(QKeyEvent*) override { fail(); }
};

// A window whose key-down hook fails when told to.
class FailingForm : public Form
{
public:
    std::function<void()> failOnShortCut;

protected:
    // The FormShortCut row sends its key to the window and expects it to end up here while the
    // edit has focus.
    void FormShortCut(QKeyEvent*) override { failOnShortCut(); }
};

// How the shared lambda fails: the first two throw directly, while ConversionError is left to
// StrToInt on text that is not a number.
enum class Failure
{
    RuntimeError,
    DatabaseError,
    ConversionError,
};

enum class Handler
{
    ButtonClick,
    KeyPress,
    FormShortCut,
};

} // namespace

Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Handler)

class TestApplication : public QObject
{
    Q_OBJECT

private slots:
    void programIsPersian();
    void escapingExceptionShowsOneErrorBox_data();
    void escapingExceptionShowsOneErrorBox();
};

void TestApplication::programIsPersian()
{
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QCOMPARE(QWidget().layoutDirection(), Qt::RightToLeft);
    // Standard buttons take their texts from Qt's own Persian translation.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8("&بله"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("انصراف"));
    QVERIFY(!QFont::substitutes("Nazanin").isEmpty());
}

void TestApplication::escapingExceptionShowsOneErrorBox_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedMessage");

    // Persian words and digits check that non-ASCII text comes through unchanged, both from a
    // UTF-8 std::runtime_error message and from a DatabaseError.
    const QString persian = QString::fromUtf8("شماره تلفن تکراری است: ۰۲۱-۸۸۷۷");
    QTest::newRow("runtime_error from a click handler")
        << Handler::ButtonClick << Failure::RuntimeError << persian << persian;
    QTest::newRow("DatabaseError from a click handler")
        << Handler::ButtonClick << Failure::DatabaseError << persian << persian;
    // Here the box shows the conversion's own English wording with the input quoted as given, not
    // the input alone.
    QTest::newRow("ConversionError from a click handler")
        << Handler::ButtonClick << Failure::ConversionError << QString::fromUtf8("۱۲ب")
        << QString::fromUtf8("'۱۲ب' is not a valid integer value");
    QTest::newRow("DatabaseError from keyPressEvent")
        << Handler::KeyPress << Failure::DatabaseError << persian << persian;
    QTest::newRow("runtime_error from keyPressEvent")
        << Handler::KeyPress << Failure::RuntimeError << QString("disk full") << QString("disk full");
    QTest::newRow("DatabaseError from FormShortCut")
        << Handler::FormShortCut << Failure::DatabaseError << persian << persian;
}

void TestApplication::escapingExceptionShowsOneErrorBox()
{
    QFETCH(Handler, handler);
    QFETCH(Failure, failure);
    QFETCH(QString, text);
    QFETCH(QString, expectedMessage);

    auto fail = [failure, text] {
        switch (failure) {
        case Failure::RuntimeError:
            throw std::runtime_error(text.toStdString());
        case Failure::DatabaseError:
            throw DatabaseError(text);
        case Failure::ConversionError:
            // StrToInt is the call expected to throw for this text; the break is reached only if
            // it does not.
            StrToInt(text);
            break;
        }
    };
    FailingForm window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Save", &window);
    auto* edit = new ThrowingEdit(&window);
    layout->addWidget(button);
    layout->addWidget(edit);
    // Only the handler under test fails.
    auto failIn = [&](Handler where) {
        // The closure for one handler keeps its own copy of where. It captures handler and fail by
        // reference, and both are declared before the window that stores the closures, so they
        // outlive it.
        return [&, where] {
            if (handler == where)
                fail();
        };
    };
    edit->fail = failIn(Handler::KeyPress);
    window.failOnShortCut = failIn(Handler::FormShortCut);
    QObject::connect(button, &QPushButton::clicked, &window, failIn(Handler::ButtonClick));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Keys sent to the window handle go to the focused edit. For the KeyPress row its override
    // throws; for the other rows it calls a closure that does nothing.
    edit->setFocus();

    auto trigger = [&] {
        if (handler == Handler::ButtonClick)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            QTest::keyClick(window.windowHandle(), Qt::Key_A);
    };
    const int countBefore = MessageBox::shownCount();
    // Queues the answer the next box returns, so the box closes without waiting for a user.
    MessageBox::setNextAnswer(QMessageBox::Ok);
    trigger();
    // Exactly one more box: a second one would mean the same exception was reported twice.
    QCOMPARE(MessageBox::shownCount(), countBefore + 1);
    QCOMPARE(MessageBox::lastText(), expectedMessage);
    QCOMPARE(MessageBox::lastIcon(), QMessageBox::Critical);

    // The program goes on: events still flow and the same handler fails again the same way.
    bool timerFired = false;
    // A zero-delay timer that fires proves the event loop still dispatches events after the
    // exception.
    QTimer::singleShot(0, &window, [&] { timerFired = true; });
    QTRY_VERIFY(timerFired);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    trigger();
    QCOMPARE(MessageBox::shownCount(), countBefore + 2);
    QCOMPARE(MessageBox::lastText(), expectedMessage);
}

PROGRAM_TEST_MAIN(TestApplication)

#include "tst_application.moc"
