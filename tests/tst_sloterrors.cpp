#include "browse/UnitSearch.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "groups/UnitGroup.h"
#include "mainwindow/UnitMain.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ImmutablePath.h"
#include "tests/support/ModalRun.h"
#include "tests/support/TestProgram.h"
#include "widgets/Application.h"
#include "widgets/BitBtn.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QtTest>
#include <algorithm>
#include <functional>

namespace {

// The program's application object, but an exception that reaches it from an event
// handler is counted instead of shown: the windows' handlers must show their errors
// themselves.
class CountingApplication : public Application
{
public:
    using Application::Application;

    int escapedErrors = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception&) {
            ++escapedErrors;
        }
        return false;
    }
};

CountingApplication* application()
{
    return static_cast<CountingApplication*>(qApp);
}

enum class Slot
{
    EntryAddButton,
    GroupNameEnter,
    GroupDeleteButton,
    MainSearchCommand,
};

enum class Failure
{
    // The folder of the directory file may not be written: SQLite cannot make its journal.
    ReadOnlyFolder,
    // The contacts' table is gone, as another program might have renamed it.
    NoPhoneTable,
};

// A failure of the store that lasts while this lives.
class StoreFailure
{
public:
    StoreFailure(Failure failure, TestDatabase& store) : m_failure(failure), m_store(store)
    {
        if (failure == Failure::ReadOnlyFolder)
            m_folder = std::make_unique<ImmutablePath>(store.folder());
        else
            store.exec(QStringLiteral("ALTER TABLE Phone RENAME TO PhoneAway"));
    }
    ~StoreFailure() { end(); }

    bool inPlace() const { return m_failure != Failure::ReadOnlyFolder || m_folder->set; }

    void end()
    {
        if (m_failure == Failure::ReadOnlyFolder)
            m_folder.reset();
        else if (std::exchange(m_renamed, false))
            m_store.exec(QStringLiteral("ALTER TABLE PhoneAway RENAME TO Phone"));
    }

private:
    Failure m_failure;
    TestDatabase& m_store;
    std::unique_ptr<ImmutablePath> m_folder;
    bool m_renamed = true;
};

void showMain()
{
    FormMain->Show();
    QApplication::setActiveWindow(FormMain);
    QVERIFY(QTest::qWaitForWindowActive(FormMain));
}

// The window in which the user meets the slot.
Form* windowOf(Slot slot)
{
    switch (slot) {
    case Slot::EntryAddButton:
        return FSabt;
    case Slot::GroupNameEnter:
    case Slot::GroupDeleteButton:
        return FormGroup;
    case Slot::MainSearchCommand:
        return FormMain;
    }
    Q_UNREACHABLE();
}

// Shows that window as its callers show it, with a new group's name typed into the
// group window and a new contact into the entry window, and runs `inside` while it
// is up.
void whileWindowIsUp(Slot slot, const std::function<void()>& inside)
{
    switch (slot) {
    case Slot::EntryAddButton:
        FSabt->ShowForNewContact();
        FSabt->code->setText(QStringLiteral("1"));
        FSabt->name->setText(QStringLiteral("سارا"));
        inside();
        break;
    case Slot::GroupNameEnter:
    case Slot::GroupDeleteButton:
        duringModalRun(FormGroup, [inside] {
            QTRY_VERIFY(FormGroup->isActiveWindow());
            FormGroup->name->setText(QStringLiteral("همکاران"));
            inside();
        });
        FormGroup->ShowModal();
        break;
    case Slot::MainSearchCommand:
        showMain();
        inside();
        break;
    }
}

// What the user does to run the slot; a question on the way is answered Yes.
void act(Slot slot)
{
    switch (slot) {
    case Slot::EntryAddButton:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        break;
    case Slot::GroupNameEnter:
        QTest::keyClick(FormGroup->name, Qt::Key_Return);
        break;
    case Slot::GroupDeleteButton:
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FormGroup->BitBtn2, Qt::LeftButton);
        break;
    case Slot::MainSearchCommand:
        QTest::keyClick(FormMain, Qt::Key_F7);
        break;
    }
}

// What the command changes: the names in the table it writes, or the search window
// that it shows.
QStringList outcome(Slot slot, TestDatabase& store)
{
    switch (slot) {
    case Slot::EntryAddButton:
        return store.rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Row"));
    case Slot::GroupNameEnter:
    case Slot::GroupDeleteButton:
        return store.rows(QStringLiteral("SELECT Name FROM Grp ORDER BY Code"));
    case Slot::MainSearchCommand:
        return FormSearch->isVisible() ? QStringList{QStringLiteral("search window")} : QStringList();
    }
    Q_UNREACHABLE();
}

} // namespace

Q_DECLARE_METATYPE(Slot)
Q_DECLARE_METATYPE(Failure)

// A slot or event handler of the windows whose store fails shows the error's text in
// the error box itself, nothing escapes through Qt, and its window goes on: the same
// command goes through once the store works again.
class SlotErrorsTest : public QObject
{
    Q_OBJECT

private slots:
    void storeErrorEndsInTheBoxAndTheWindowGoesOn_data()
    {
        QTest::addColumn<Slot>("slot");
        QTest::addColumn<Failure>("failure");
        // The box's text: its start, and a part of the reason.
        QTest::addColumn<QString>("textStart");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");

        const QString journalNotMade = QStringLiteral("دفتر تلفن نوشته نشد");
        const QStringList groups{"دوستان", "خالی"};
        QTest::newRow("entry window's add button")
            << Slot::EntryAddButton << Failure::ReadOnlyFolder << QStringLiteral("TableSabt: ")
            << journalNotMade << QStringList{"علی"} << QStringList{"علی", "سارا"};
        QTest::newRow("group window's Enter in the new name")
            << Slot::GroupNameEnter << Failure::ReadOnlyFolder << QString() << journalNotMade << groups
            << (groups + QStringList{"همکاران"});
        // The delete keeps the row to bring back in the same transaction, which its
        // beginning refuses, before the dataset is reached.
        QTest::newRow("group window's delete button")
            << Slot::GroupDeleteButton << Failure::ReadOnlyFolder << QString() << journalNotMade << groups
            << QStringList{"دوستان"};
        // The search window comes up at once; its list, read on a thread of its own,
        // meets the failure there.
        QTest::newRow("main window's search command")
            << Slot::MainSearchCommand << Failure::NoPhoneTable << QStringLiteral("QuerySearch: ")
            << QStringLiteral("no such table") << QStringList{"search window"}
            << QStringList{"search window"};
    }

    void storeErrorEndsInTheBoxAndTheWindowGoesOn()
    {
        QFETCH(Slot, slot);
        QFETCH(Failure, failure);
        QFETCH(QString, textStart);
        QFETCH(QString, reason);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);

        TestProgram program([](TestDatabase& store) {
            store.addGroup(1, QStringLiteral("دوستان"));
            store.addGroup(2, QStringLiteral("خالی"));
            store.addContact(1, QStringLiteral("علی"));
        });
        if (program.store().onServer())
            QSKIP("the failures are a file's");
        BoxWatcher boxes;
        const int escapedBefore = application()->escapedErrors;
        bool failureInPlace = true;
        whileWindowIsUp(slot, [&] {
            StoreFailure storeFailure(failure, program.store());
            failureInPlace = storeFailure.inPlace();
            if (!failureInPlace)
                return;
            act(slot);
            // The search command's statement is read on a thread of its own: its error
            // comes once that reading ends. The search window it shows reads the group
            // search's every member as well, off the window's thread, and meets the same
            // error: a box for each list, in the order their readings end.
            const int expectedBoxes = slot == Slot::MainSearchCommand ? 2 : 1;
            QTRY_COMPARE(boxes.texts.size(), expectedBoxes);
            QCOMPARE(application()->escapedErrors, escapedBefore);
            QVERIFY2(std::any_of(boxes.texts.cbegin(), boxes.texts.cend(),
                                 [&](const QString& text) { return text.startsWith(textStart); }),
                     qPrintable(boxes.texts.join(QLatin1Char('\n'))));
            for (int box = 0; box < expectedBoxes; ++box) {
                QVERIFY2(boxes.texts[box].contains(reason), qPrintable(boxes.texts[box]));
                QCOMPARE(boxes.icons[box], QMessageBox::Critical);
            }
            storeFailure.end();
            QCOMPARE(outcome(slot, program.store()), before);

            // The window is still up, its modal run going on, and the same command now
            // goes through. The search command showed its window: the user goes back first.
            if (slot == Slot::MainSearchCommand) {
                QTest::keyClick(FormSearch, Qt::Key_Escape);
                showMain();
            }
            QVERIFY(windowOf(slot)->isVisible());
            QVERIFY(!FormGroup->isVisible() || FormGroup->ModalResult() == Form::mrNone);
            act(slot);
            QCOMPARE(application()->escapedErrors, escapedBefore);
            QTRY_COMPARE(outcome(slot, program.store()), after);
        });
        if (!failureInPlace)
            QSKIP("no way to make a folder read-only for this user");
    }
};

int main(int argc, char** argv)
{
    CountingApplication application(argc, argv);
    SlotErrorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sloterrors.moc"
