/*
 * Checks BitBtn, a push button that carries a modal result for its form. However the button is
 * clicked, the form's ModalResult is already set when a clicked handler runs. A button with no
 * result set leaves the form's result as it was, and Return or Enter in an edit clicks no button.
 * ButtonWindow builds the shown window that each check uses, and the checks that send keys first
 * wait for that window to become active.
 */
#include "widgets/BitBtn.h"
#include "widgets/Form.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with an edit above one button, as most windows of the program have.
struct ButtonWindow
{
    ButtonWindow()
    {
        auto* layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        button = new BitBtn(QStringLiteral("OK"), &form);
        layout->addWidget(edit);
        layout->addWidget(button);
        form.show();
        form.activateWindow();
    }

    Form form;
    QLineEdit* edit;
    BitBtn* button;
};

enum class ClickWay
{
    Mouse,
    Space,
    Enter,
    Return,
    Code,
};

} // namespace

Q_DECLARE_METATYPE(ClickWay)

class TestBitBtn : public QObject
{
    Q_OBJECT

private slots:
    void clickSetsResultBeforeHandler_data();
    void clickSetsResultBeforeHandler();
    void noResultLeavesFormResult();
    void enterInEditClicksNoButton();
};

void TestBitBtn::clickSetsResultBeforeHandler_data()
{
    QTest::addColumn<ClickWay>("way");
    QTest::newRow("mouse") << ClickWay::Mouse;
    QTest::newRow("space") << ClickWay::Space;
    QTest::newRow("enter") << ClickWay::Enter;
    QTest::newRow("return") << ClickWay::Return;
    QTest::newRow("click()") << ClickWay::Code;
}

void TestBitBtn::clickSetsResultBeforeHandler()
{
    QFETCH(ClickWay, way);
    ButtonWindow window;
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    window.button->setModalResult(Form::mrYes);
    window.button->setFocus();
    QList<int> resultsSeenByHandler;
    // Records the form's result at the moment this handler runs; finding mrYes there proves the
    // button set it before its clicked signal reached handlers.
    QObject::connect(window.button, &QPushButton::clicked, &window.form,
                     [&] { resultsSeenByHandler.append(window.form.ModalResult()); });

    switch (way) {
    case ClickWay::Mouse:
        QTest::mouseClick(window.button, Qt::LeftButton);
        break;
    case ClickWay::Space:
        QTest::keyClick(window.button, Qt::Key_Space);
        break;
    case ClickWay::Enter:
        QTest::keyClick(window.button, Qt::Key_Enter);
        break;
    case ClickWay::Return:
        QTest::keyClick(window.button, Qt::Key_Return);
        break;
    case ClickWay::Code:
        window.button->click();
        break;
    }

    // One entry only: each way of clicking must click exactly once.
    QCOMPARE(resultsSeenByHandler, QList<int>{Form::mrYes});
    QCOMPARE(window.form.ModalResult(), int(Form::mrYes));
}

void TestBitBtn::noResultLeavesFormResult()
{
    ButtonWindow window;
    // The button's own result was never set, so its click must not replace mrRetry; click() needs
    // no focus, so the window is not waited on.
    window.form.setModalResult(Form::mrRetry);
    window.button->click();
    QCOMPARE(window.form.ModalResult(), int(Form::mrRetry));
}

void TestBitBtn::enterInEditClicksNoButton()
{
    ButtonWindow window;
    QVERIFY(QTest::qWaitForWindowActive(&window.form));
    window.button->setModalResult(Form::mrOk);
    int clicks = 0;
    QObject::connect(window.button, &QPushButton::clicked, &window.form, [&] { ++clicks; });
    window.edit->setFocus();

    // Both keys go to the focused edit, and neither may reach the button, which the last checks
    // confirm is neither default nor auto-default.
    QTest::keyClick(window.form.windowHandle(), Qt::Key_Return);
    QTest::keyClick(window.form.windowHandle(), Qt::Key_Enter);

    QCOMPARE(clicks, 0);
    QCOMPARE(window.form.ModalResult(), int(Form::mrNone));
    QVERIFY(!window.button->autoDefault());
    QVERIFY(!window.button->isDefault());
}

QTEST_MAIN(TestBitBtn)
#include "tst_bitbtn.moc"
