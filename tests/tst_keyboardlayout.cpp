/*
 * Tests KeyboardLayout at three levels. The first is its pure helpers: groupIndexOf, which finds a
 * layout name in a comma list of XKB layouts; layoutsFromRulesNames, which takes the layout field
 * out of the NUL-separated rules names; and xkbSymbolsFor, which maps a layout id to symbols. The
 * second is the isRightToLeftInput rule that decides which widgets count as Persian input. The
 * third runs on a live X server and checks how the locked XKB group follows focus, program
 * activation and the end of the event loop. The X11 slots skip unless the xcb platform runs with a
 * keyboard whose Persian layout is not group 0, while the no-X11 slot skips when a display is
 * present. Each X11 slot calls install before it shows its window.
 */
#include "widgets/KeyboardLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGui/qguiapplication_platform.h>

#include <memory>
#include <vector>

// Xlib defines macros such as None and Bool that clash with Qt names: include it last.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

using OptionalGroup = std::optional<int>;
// Lets QTest data columns and QFETCH carry std::optional<int>; an empty optional is the expected
// answer when no usable Persian group exists.
Q_DECLARE_METATYPE(OptionalGroup)

namespace {

// Puts a NUL after every field, the last one included, so {"a", "b"} gives "a\0b\0"; the rows
// below expect the third field back as the layout list.
QByteArray rulesNames(const QList<QByteArray>& fields)
{
    QByteArray value;
    for (const QByteArray& field : fields)
        value += field + '\0';
    return value;
}

// This helper and readOnly return the widget they change, so a case can be built in one expression
// such as rightToLeft(readOnly(new QLineEdit)).
QWidget* rightToLeft(QWidget* widget)
{
    widget->setLayoutDirection(Qt::RightToLeft);
    return widget;
}

QLineEdit* readOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    return edit;
}

// Gives null when the application is not on the xcb platform, because nativeInterface then yields
// no X11 interface; the slots use this both to skip X11 work and to demand its absence.
Display* x11Display()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Reads the core keyboard's locked group from the server on every call, so it sees groups locked
// by KeyboardLayout and by the test's own XkbLockGroup calls alike.
int lockedGroup(Display* display)
{
    XkbStateRec state;
    XkbGetState(display, XkbUseCoreKbd, &state);
    return state.locked_group;
}

} // namespace

class KeyboardLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void groupIndexOf_data();
    void groupIndexOf();
    void layoutsFromRulesNames_data();
    void layoutsFromRulesNames();
    void knowsOnlyThePersianLayoutId();
    void recognisesRightToLeftInputControls();
    void focusLandsOnARecognisedControl();
    void focusChangesWithoutX11AreHarmless();
    void locksThePersianGroupOnX11();
    void givesTheLayoutBackWhenTheProgramIsLeft();
    // Ends the application's event loop: keep it last.
    void givesTheLayoutBackWhenTheProgramEnds();

private:
    // The X server and its Persian group, when that is not the first group; nothing on
    // another platform or keyboard.
    struct PersianKeyboard
    {
        // The connection returned by x11Display, shared with Qt's own connection, so locks made
        // here and by the program reach the same server.
        Display* display;
        // Always at least 1: persianKeyboard refuses group 0, because locking 0 back could not
        // then be told apart from the Persian switch.
        int persianGroup;
    };
    static std::optional<PersianKeyboard> persianKeyboard();
};

// The rows fix the parsing rules. Groups count from 0 and names are trimmed of spaces. A variant
// in parentheses is ignored, but a name must match whole, so "irx" is not "ir". Only groups 0 to 3
// exist in XKB, so in "us,de,fr,ru,ir" the Persian layout sits at index 4 and gives no group.
void KeyboardLayoutTest::groupIndexOf_data()
{
    QTest::addColumn<QString>("layouts");
    QTest::addColumn<OptionalGroup>("group");

    QTest::newRow("second of two") << "us,ir" << OptionalGroup(1);
    QTest::newRow("only layout") << "ir" << OptionalGroup(0);
    QTest::newRow("third of three") << "us,ara,ir" << OptionalGroup(2);
    QTest::newRow("no Persian layout") << "de,us" << OptionalGroup();
    QTest::newRow("with a variant") << "us,ir(pes_keypad)" << OptionalGroup(1);
    QTest::newRow("empty list") << "" << OptionalGroup();
    QTest::newRow("spaces around names") << " us , ir " << OptionalGroup(1);
    QTest::newRow("name that only starts with ir") << "us,irx" << OptionalGroup();
    QTest::newRow("fourth group is the last reachable") << "us,de,fr,ir" << OptionalGroup(3);
    QTest::newRow("beyond the four XKB groups") << "us,de,fr,ru,ir" << OptionalGroup();
}

void KeyboardLayoutTest::groupIndexOf()
{
    QFETCH(QString, layouts);
    QFETCH(OptionalGroup, group);
    // QCOMPARE on optionals checks presence as well as value, so a wrong empty answer fails as
    // surely as a wrong index.
    QCOMPARE(KeyboardLayout::groupIndexOf(layouts, QStringLiteral("ir")), group);
}

// Only the third field is wanted: variants such as ",pes_keypad" are dropped, and a missing
// property or one cut short before the third field gives an empty string instead of failing.
void KeyboardLayoutTest::layoutsFromRulesNames_data()
{
    QTest::addColumn<QByteArray>("rulesNames");
    QTest::addColumn<QString>("layouts");

    QTest::newRow("two layouts and a variant")
        << rulesNames({"evdev", "pc105", "us,ir", ",pes_keypad", ""}) << "us,ir";
    QTest::newRow("empty fields") << rulesNames({"", "", "ir", "", ""}) << "ir";
    QTest::newRow("missing property") << QByteArray() << "";
    QTest::newRow("cut short before the layouts") << rulesNames({"evdev", "pc105"}) << "";
}

void KeyboardLayoutTest::layoutsFromRulesNames()
{
    QFETCH(QByteArray, rulesNames);
    QFETCH(QString, layouts);
    QCOMPARE(KeyboardLayout::layoutsFromRulesNames(rulesNames), layouts);
}

void KeyboardLayoutTest::knowsOnlyThePersianLayoutId()
{
    // Only the Persian id maps to XKB symbols; any other id, and an empty one, gives empty
    // symbols, which callers take as nothing to lock.
    QCOMPARE(KeyboardLayout::PersianLayoutId, QStringLiteral("00000429"));
    QCOMPARE(KeyboardLayout::xkbSymbolsFor(KeyboardLayout::PersianLayoutId), QStringLiteral("ir"));
    QVERIFY(KeyboardLayout::xkbSymbolsFor(QStringLiteral("00000409")).isEmpty());
    QVERIFY(KeyboardLayout::xkbSymbolsFor(QString()).isEmpty());
}

// Counts as right-to-left input only an editable text, spin, date or editable combo control whose
// effective direction is right to left, or an editable one marked as typed in Persian. Labels,
// read-only controls, fixed-choice combos, a null widget and the fields of Qt's own file and print
// dialogs never count.
void KeyboardLayoutTest::recognisesRightToLeftInputControls()
{
    QWidget rightToLeftWindow;
    rightToLeftWindow.setLayoutDirection(Qt::RightToLeft);
    // Children of the right-to-left window inherit its direction unless they set their own, which
    // is what the two edits below tell apart.
    auto* inheritingEdit = new QLineEdit(&rightToLeftWindow);
    auto* leftToRightChild = new QLineEdit(&rightToLeftWindow);
    leftToRightChild->setLayoutDirection(Qt::LeftToRight);

    // These parentless widgets go into cases through own, whose unique_ptr deletes them when the
    // vector is destroyed.
    auto* editableCombo = new QComboBox;
    editableCombo->setEditable(true);
    auto* readOnlySpin = new QSpinBox;
    readOnlySpin->setReadOnly(true);
    auto* readOnlyText = new QTextEdit;
    readOnlyText->setReadOnly(true);
    // A telephone number edit reads left to right and is typed in Persian digits.
    auto* numberEdit = new QLineEdit(&rightToLeftWindow);
    numberEdit->setLayoutDirection(Qt::LeftToRight);
    KeyboardLayout::markTypedInPersian(numberEdit);
    auto* readOnlyNumberEdit = readOnly(new QLineEdit(&rightToLeftWindow));
    readOnlyNumberEdit->setLayoutDirection(Qt::LeftToRight);
    KeyboardLayout::markTypedInPersian(readOnlyNumberEdit);

    // owned is null for widgets with a parent on the stack, since that parent deletes them; widget
    // is the pointer actually tested, and is null in the "no widget" case.
    struct Case
    {
        const char* name;
        std::unique_ptr<QWidget> owned;
        QWidget* widget;
        bool expected;
    };
    // Stores the same pointer twice, once to own it and once to test it.
    const auto own = [](const char* name, QWidget* widget, bool expected) {
        return Case{name, std::unique_ptr<QWidget>(widget), widget, expected};
    };
    std::vector<Case> cases;
    cases.push_back(own("rtl line edit", rightToLeft(new QLineEdit), true));
    cases.push_back(own("ltr line edit", new QLineEdit, false));
    cases.push_back(own("read-only rtl line edit", rightToLeft(readOnly(new QLineEdit)), false));
    cases.push_back(own("rtl label", rightToLeft(new QLabel("نام")), false));
    cases.push_back(own("rtl text edit", rightToLeft(new QTextEdit), true));
    cases.push_back(own("read-only rtl text edit", rightToLeft(readOnlyText), false));
    cases.push_back(own("rtl plain text edit", rightToLeft(new QPlainTextEdit), true));
    cases.push_back(own("rtl spin box", rightToLeft(new QSpinBox), true));
    cases.push_back(own("read-only rtl spin box", rightToLeft(readOnlySpin), false));
    cases.push_back(own("rtl date edit", rightToLeft(new QDateEdit), true));
    cases.push_back(own("rtl editable combo", rightToLeft(editableCombo), true));
    cases.push_back(own("rtl fixed-choice combo", rightToLeft(new QComboBox), false));
    cases.push_back({"edit inheriting rtl from its window", nullptr, inheritingEdit, true});
    cases.push_back({"ltr edit inside an rtl window", nullptr, leftToRightChild, false});
    cases.push_back({"ltr edit marked as typed in Persian", nullptr, numberEdit, true});
    cases.push_back({"read-only ltr edit marked as typed in Persian", nullptr, readOnlyNumberEdit, false});
    cases.push_back({"no widget", nullptr, nullptr, false});

    // The name box of Qt's file dialog takes a file name, the print dialog's fields numbers.
    QFileDialog fileDialog;
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    fileDialog.setLayoutDirection(Qt::RightToLeft);
    // The object name is the one Qt's widget-based file dialog gives its name box;
    // DontUseNativeDialog makes sure those widgets exist, and QVERIFY stops the test if the name
    // is not found.
    auto* fileNameEdit = fileDialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(fileNameEdit);
    cases.push_back({"file dialog's name box", nullptr, fileNameEdit, false});
    QPrintDialog printDialog;
    printDialog.setLayoutDirection(Qt::RightToLeft);
    // A print dialog may have no line edit, depending on how Qt was built, so its case is added
    // only when one is found.
    auto* printDialogEdit = printDialog.findChild<QLineEdit*>();
    if (printDialogEdit)
        cases.push_back({"print dialog's field", nullptr, printDialogEdit, false});
    // addWidget reparents the edit into ownDialog, which then deletes it; that is why its case
    // owns nothing.
    auto* ownDialogEdit = new QLineEdit;
    QDialog ownDialog;
    ownDialog.setLayoutDirection(Qt::RightToLeft);
    (new QVBoxLayout(&ownDialog))->addWidget(ownDialogEdit);
    cases.push_back({"the program's own dialog", nullptr, ownDialogEdit, true});

    for (const Case& c : cases)
        QVERIFY2(KeyboardLayout::isRightToLeftInput(c.widget) == c.expected, c.name);
}

// Spin boxes and combo boxes hand the focus to or from inner editors; the widget the
// application reports as focused must still be recognised.
void KeyboardLayoutTest::focusLandsOnARecognisedControl()
{
    // Every control below inherits the window's right-to-left direction through the layout.
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(&window);
    auto* editableCombo = new QComboBox;
    editableCombo->setEditable(true);
    const std::vector<QWidget*> controls{new QLineEdit, new QTextEdit, new QPlainTextEdit,
                                         new QSpinBox,  new QDateEdit, editableCombo};
    for (QWidget* control : controls)
        layout->addWidget(control);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget only reports a widget inside the active window, so the loop below
    // would read null before activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    for (QWidget* control : controls) {
        control->setFocus();
        // For a spin box or combo box this may be the inner line edit instead of the control
        // itself, and both must be recognised.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY2(focused, control->metaObject()->className());
        QVERIFY2(KeyboardLayout::isRightToLeftInput(focused), focused->metaObject()->className());
    }
}

void KeyboardLayoutTest::focusChangesWithoutX11AreHarmless()
{
    // The check is inverted on purpose: this slot needs the absence of X11.
    if (x11Display())
        QSKIP("runs on a platform without X11, such as offscreen");
    // With no display there are no XKB layouts to read, so the Persian group can never be found.
    QVERIFY(KeyboardLayout::currentXkbLayouts().isEmpty());

    KeyboardLayout::install(KeyboardLayout::PersianLayoutId);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* leftToRight = new QLineEdit;
    auto* rightToLeft = new QLineEdit;
    rightToLeft->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(leftToRight);
    layout->addWidget(rightToLeft);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Entering, leaving and re-entering a right-to-left field must neither move the focus
    // elsewhere nor swallow the typed keys.
    for (QLineEdit* edit : {rightToLeft, leftToRight, rightToLeft}) {
        edit->setFocus();
        QCOMPARE(QApplication::focusWidget(), edit);
    }
    QTest::keyClicks(rightToLeft, "abc");
    QCOMPARE(rightToLeft->text(), QStringLiteral("abc"));
}

// Runs on an X server whose keyboard has a Persian group, e.g.
//   xvfb-run -s "-noreset" sh -c 'setxkbmap -layout us,ir && QT_QPA_PLATFORM=xcb ./tst_keyboardlayout'
void KeyboardLayoutTest::locksThePersianGroupOnX11()
{
    Display* display = x11Display();
    if (!display)
        QSKIP("needs the xcb platform and an X server");
    const OptionalGroup persian = KeyboardLayout::groupIndexOf(KeyboardLayout::currentXkbLayouts(), "ir");
    // With the Persian layout at group 0, the locked group would read 0 before and after a switch,
    // so the checks below could not fail.
    if (!persian || *persian == 0)
        QSKIP("needs a keyboard whose Persian layout is not the first group (setxkbmap -layout us,ir)");

    KeyboardLayout::install(KeyboardLayout::PersianLayoutId);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* leftToRight = new QLineEdit;
    auto* rightToLeft = new QLineEdit;
    rightToLeft->setLayoutDirection(Qt::RightToLeft);
    auto* readOnlyRightToLeft = readOnly(new QLineEdit);
    readOnlyRightToLeft->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(leftToRight);
    layout->addWidget(rightToLeft);
    layout->addWidget(readOnlyRightToLeft);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    leftToRight->setFocus();
    // Fixes a known starting group, since the server's group carries over from earlier runs.
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    QCOMPARE(lockedGroup(display), 0);

    // A read-only right-to-left field is not input, so the group must not move.
    readOnlyRightToLeft->setFocus();
    QCOMPARE(lockedGroup(display), 0);
    rightToLeft->setFocus();
    QCOMPARE(lockedGroup(display), *persian);
    // Leaving for a left-to-right field does not switch back, so the user keeps Persian until the
    // program is left.
    leftToRight->setFocus();
    QCOMPARE(lockedGroup(display), *persian);

    // The user switches back by hand inside a Persian field: leaving it for a left-to-right
    // field keeps that choice, and entering it again brings the Persian layout back.
    rightToLeft->setFocus();
    // A hand switch while in the Persian field; after leaving and re-entering, the Persian group
    // must be locked again.
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    leftToRight->setFocus();
    QCOMPARE(lockedGroup(display), 0);
    rightToLeft->setFocus();
    QCOMPARE(lockedGroup(display), *persian);
}

// Applies the same checks as locksThePersianGroupOnX11, returning nothing without X11, without an
// "ir" layout, or with it at group 0.
std::optional<KeyboardLayoutTest::PersianKeyboard> KeyboardLayoutTest::persianKeyboard()
{
    Display* display = x11Display();
    if (!display)
        return std::nullopt;
    const OptionalGroup persian = KeyboardLayout::groupIndexOf(KeyboardLayout::currentXkbLayouts(), "ir");
    if (!persian || *persian == 0)
        return std::nullopt;
    return PersianKeyboard{display, *persian};
}

namespace {

// A shown, active window with a left-to-right and a right-to-left field.
struct TwoFieldWindow
{
    QWidget window;
    // The default initialisers create both edits without a parent; addWidget in the constructor
    // reparents them into window, which then owns and deletes them.
    QLineEdit* leftToRight = new QLineEdit;
    QLineEdit* rightToLeft = new QLineEdit;

    // Does not wait for activation; each caller follows with qWaitForWindowActive before moving
    // the focus.
    TwoFieldWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        rightToLeft->setLayoutDirection(Qt::RightToLeft);
        layout->addWidget(leftToRight);
        layout->addWidget(rightToLeft);
        window.show();
        window.activateWindow();
    }
};

} // namespace

// The layout is the whole desktop's: another program, here a bare X window that takes
// the focus, gets the user's layout back, and the Persian one returns with the focus.
void KeyboardLayoutTest::givesTheLayoutBackWhenTheProgramIsLeft()
{
    const std::optional<PersianKeyboard> keyboard = persianKeyboard();
    if (!keyboard)
        QSKIP("needs an X server whose Persian layout is not the first group (setxkbmap -layout us,ir)");
    Display* display = keyboard->display;

    KeyboardLayout::install(KeyboardLayout::PersianLayoutId);
    TwoFieldWindow fields;
    QWidget& window = fields.window;
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fields.leftToRight->setFocus();
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    // QTRY_COMPARE retries while events are processed, so the lock has time to reach the server
    // before it is compared.
    QTRY_COMPARE(lockedGroup(display), 0);
    fields.rightToLeft->setFocus();
    QCOMPARE(lockedGroup(display), keyboard->persianGroup);

    // A bare 50 by 50 child of the root window, mapped and synced so the server knows it before
    // the focus is set on it.
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    // Moves the X input focus away from the program's window; XSync waits until the server has
    // handled the request.
    auto focusOther = [&] {
        XSetInputFocus(display, other, RevertToParent, CurrentTime);
        XSync(display, False);
    };
    focusOther();
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
    // Once Qt reports the program inactive, group 0, the group the user had before the switch,
    // must already be locked.
    QCOMPARE(lockedGroup(display), 0);

    // Back in the program, the focused Persian field switches again.
    XSetInputFocus(display, static_cast<Window>(window.winId()), RevertToParent, CurrentTime);
    XSync(display, False);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(lockedGroup(display), keyboard->persianGroup);

    // A layout the user picks by hand before leaving is the user's choice, and stays.
    const int chosen = keyboard->persianGroup == 1 ? 2 : 1;
    const int groups = int(KeyboardLayout::currentXkbLayouts().split(u',').size());
    if (chosen < groups) {
        XkbLockGroup(display, XkbUseCoreKbd, static_cast<unsigned int>(chosen));
        QTRY_COMPARE(lockedGroup(display), chosen);
        focusOther();
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationInactive);
        QCOMPARE(lockedGroup(display), chosen);
        // Puts the server back on group 0 for the tests that follow.
        XkbLockGroup(display, XkbUseCoreKbd, 0);
        XSync(display, False);
    }
    XDestroyWindow(display, other);
    XSync(display, False);
}

void KeyboardLayoutTest::givesTheLayoutBackWhenTheProgramEnds()
{
    const std::optional<PersianKeyboard> keyboard = persianKeyboard();
    if (!keyboard)
        QSKIP("needs an X server whose Persian layout is not the first group (setxkbmap -layout us,ir)");
    Display* display = keyboard->display;

    KeyboardLayout::install(KeyboardLayout::PersianLayoutId);
    TwoFieldWindow fields;
    QWidget& window = fields.window;
    QVERIFY(QTest::qWaitForWindowActive(&window));
    fields.leftToRight->setFocus();
    XkbLockGroup(display, XkbUseCoreKbd, 0);
    QTRY_COMPARE(lockedGroup(display), 0);
    fields.rightToLeft->setFocus();
    QCOMPARE(lockedGroup(display), keyboard->persianGroup);

    // The program ends as it does when its last window closes: its event loop quits.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    QCOMPARE(lockedGroup(display), 0);
}

// QTEST_MAIN builds the QApplication that the widgets, the focus and the X11 connection need.
QTEST_MAIN(KeyboardLayoutTest)
#include "tst_keyboardlayout.moc"
