#pragma once

#include "entry/UnitSabt.h"
#include "mainwindow/UnitMain.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/ModalRun.h"
#include "widgets/BitBtn.h"
#include "widgets/Form.h"
#include "widgets/LabeledEdit.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

// Drives the contact entry window the way a user and its callers do.
namespace EntryWindowDriver {

inline QWidget* focused()
{
    return QApplication::focusWidget();
}

inline QString focusedName()
{
    return focused() ? focused()->objectName() : QStringLiteral("<nothing>");
}

inline void press(Qt::Key key)
{
    QVERIFY2(focused(), "no control has the focus");
    QTest::keyClick(focused(), key);
}

// Types text into the focused control in one keystroke, as an input method commits
// a word; characters outside Latin-1, emoji included, arrive whole.
inline void typeText(const QString& text)
{
    QVERIFY2(focused(), "no control has the focus");
    QTest::sendKeyEvent(QTest::Press, focused(), Qt::Key_unknown, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, focused(), Qt::Key_unknown, text, Qt::NoModifier);
}

enum class Mode
{
    NewContact,
    Edit,
    Delete
};

// The main window's add command.
inline void openForNewContact()
{
    FormMain->Label4Click();
}

// The 13 edits in the order of the columns Code, Name, ... Ad3 of table Phone.
inline QList<LabeledEdit*> editsInColumnOrder()
{
    return {FSabt->code,  FSabt->name, FSabt->home,    FSabt->company, FSabt->fax,
            FSabt->mobil, FSabt->city, FSabt->factory, FSabt->pish,    FSabt->postcod,
            FSabt->ad1,   FSabt->ad2,  FSabt->ad3};
}

// Types a contact's 13 texts into the edits, in the order of the columns.
inline void fillEdits(const QStringList& columns)
{
    const QList<LabeledEdit*> edits = editsInColumnOrder();
    for (int i = 0; i < edits.size(); ++i)
        edits[i]->setText(columns.value(i));
}

// The texts as typed, without the marks number edits show them with.
inline QStringList editTexts()
{
    QStringList texts;
    for (const LabeledEdit* edit : editsInColumnOrder())
        texts << edit->typedText();
    return texts;
}

inline const QString PhoneColumns =
    QStringLiteral("Code, Name, Home, Company, Fax, Mobil, City, Factory, Pish, Postcod, Ad1, Ad2, Ad3");

} // namespace EntryWindowDriver
