/*
 * Drives the contact entry window FSabt inside a TestProgram built on a fresh test database, using
 * the keystrokes and clicks of EntryWindowDriver, and checks fields, focus, message boxes and the
 * Phone rows. A BoxWatcher made in init records box texts and icons for each test row.
 * MessageBox::setNextAnswer presets the answer to the next question, and shownCount counts every
 * box. Edit and delete runs go through runModally, which places the search dataset on a row and
 * runs FSabt modally while a callback plays the user. Each data-driven test pairs a _data table
 * with its function.
 */
#include "data/UnitDM.h"
#include "groups/UnitListGroup.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ImmutablePath.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QLabel>
#include <memory>

using namespace EntryWindowDriver;

namespace {

// The window's texts are compared exactly, so the periods and blanks at either end are part of
// each message.
const QString SaveQuestion = QStringLiteral("آيا اطلاعات ذخيره شود ؟");
const QString SavedMessage = QStringLiteral(".اطلاعات ثبت شد ");
const QString EditedMessage = QStringLiteral(".ويرايش شد");
const QString DeleteQuestion = QStringLiteral("آيا اطلاعات حذف شود ؟");
const QString DeletedMessage = QStringLiteral(".حذف شد");
const QString GroupNotFoundMessage = QStringLiteral("گروه پيدا نشد");
const QString ContactNotFoundMessage = QStringLiteral("شخص پيدا نشد");

// A group name put into ngroup before a lookup or save, so a row can tell whether the window
// replaced it, cleared it or left it alone.
const QString Earlier = QStringLiteral("گروه پیشین");

// The text of a failed integer conversion. For example, notAnInteger("abc") gives "'abc' is not a
// valid integer value", which groupLookup expects with a Critical icon.
QString notAnInteger(const QString& text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The texts shown when saving refuses the group code. CodeNotNumberMessage takes the typed text
// through arg, so arg("x12") quotes x12.
const QString CodeMissingMessage = QStringLiteral("کد گروه خالی است؛ شمارهٔ گروه را بنویسید یا آن را از فهرست "
                                                  "گروه‌ها برگزینید.");
const QString CodeNotNumberMessage = QStringLiteral("کد گروه «%1» عدد نیست. شمارهٔ گروه را با رقم بنویسید.");

// Every text field of a contact holds `text`.
QStringList contactWith(const QString& code, const QString& text)
{
    // Thirteen entries: the code, then twelve copies of text. This matches the 13 edits and the 13
    // stored columns. contactWith("6", "x") joined with '|' gives "6|x|x|x|x|x|x|x|x|x|x|x|x".
    QStringList columns{code};
    for (int i = 0; i < 12; ++i)
        columns << text;
    return columns;
}

// The names in the search results, in their order, once they are read again.
QStringList contactNames()
{
    // Reads from First until Eof, so the names come out in the order of the freshly run result.
    BrowseDriver::waitForSearchResult();
    QStringList names;
    DM->QuerySearch->First();
    while (!DM->QuerySearch->Eof()) {
        names << DM->QuerySearch->FieldByName(QStringLiteral("name")).AsString();
        DM->QuerySearch->Next();
    }
    return names;
}

} // namespace

// The contact entry window: the group lookup, Enter from field to field, adding,
// editing and deleting, as the user and the windows that open it drive it.
class EntryWindowTest : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init for every test function and data row, and dropped in cleanup. That way texts
    // and icons hold only the current row's boxes, and whole-list comparisons such as
    // QStringList{SavedMessage} work.
    std::unique_ptr<BoxWatcher> m_boxes;

    static QStringList storedContacts(TestProgram& program)
    {
        // One string per Phone row in Row order, columns joined by '|'. The column order puts city
        // after mobil, unlike the Enter walk: "3|name|home|company|fax|mobil|city|factory|...".
        return program.store().rows(QStringLiteral("SELECT %1 FROM Phone ORDER BY Row").arg(PhoneColumns));
    }

    // The lists' way in: the contact numbered `row` chosen in the name-search result as
    // it was last read (0: the result is closed, nothing chosen), a modal run driven by
    // `interaction`.
    static void runModally(Mode mode, int row, const std::function<void()>& interaction)
    {
        Dataset* list = DM->QuerySearch;
        // Row 0 gives the window a closed list with nothing chosen; noContactFoundChangesNothing
        // uses this.
        if (row == 0)
            list->Close();
        else {
            list->Open();
            // On a failed Locate, QVERIFY returns from this helper alone, so the window is never
            // shown and the caller's later checks report the failure.
            QVERIFY(list->Locate(QStringLiteral("Row"), {row}, 0));
        }
        // The interaction is registered before the call, because the tests expect the modal call
        // to return only after FSabt has closed.
        duringModalRun(FSabt, interaction);
        // Only Mode::Delete selects the Delete action; every other mode opens the contact for
        // editing.
        FSabt->ShowModalForContact(*list, QStringLiteral("Name"),
                                   mode == Mode::Delete ? TFSabt::ListAction::Delete
                                                        : TFSabt::ListAction::Edit);
    }

private slots:
    void init() { m_boxes = std::make_unique<BoxWatcher>(); }
    void cleanup() { m_boxes.reset(); }

    void addingContactsOneAfterAnother()
    {
        // Groups 3 and 7 exist, so Enter in the code can fill ngroup with either name.
        TestProgram program([](TestDatabase& db) {
            db.addGroup(3, QStringLiteral("دوستان"));
            db.addGroup(7, QStringLiteral("همکاران"));
        });
        FormMain->Show();
        // Clicking Label4 on the main window opens FSabt and hides the main window; focus reaches
        // the code edit later, hence QTRY.
        QTest::mouseClick(FormMain->findChild<QWidget*>(QStringLiteral("Label4")), Qt::LeftButton);
        QVERIFY(FSabt->isVisible());
        QVERIFY(!FormMain->isVisible());
        QTRY_COMPARE(focused(), FSabt->code);

        typeText(QStringLiteral("3"));
        press(Qt::Key_Return);
        QCOMPARE(FSabt->ngroup->text(), QStringLiteral("دوستان"));

        // Enter walks the fields in reading order, right column first, and ends on the add button.
        const QStringList walk{"name", "home",    "company", "fax", "mobil", "factory",
                               "pish", "postcod", "city",    "ad1", "ad2",   "ad3"};
        // The focused field is recorded before typing into it. Each field gets its own name plus a
        // letter, so a stored column shows which edit filled it.
        QStringList visited;
        for (const QString& field : walk) {
            visited << focusedName();
            typeText(QStringLiteral("%1 ی").arg(field));
            press(Qt::Key_Return);
        }
        QCOMPARE(visited, walk);
        QCOMPARE(focused(), FSabt->BitBtn4);

        // Two boxes are expected: the save question answered Yes, and the saved message. As these
        // checks show, a box answered through setNextAnswer counts in shownCount but is missing
        // from texts.
        const int boxesBefore = MessageBox::shownCount();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        press(Qt::Key_Return);
        QCOMPARE(MessageBox::shownCount(), boxesBefore + 2);
        QCOMPARE(m_boxes->texts, QStringList{SavedMessage});
        // The stored row follows column order, not the Enter walk: city comes right after mobil.
        QCOMPARE(storedContacts(program),
                 QStringList{"3|name ی|home ی|company ی|fax ی|mobil ی|city ی|factory ی|pish ی|postcod ی|"
                             "ad1 ی|ad2 ی|ad3 ی"});
        // After a save, all 13 edits and ngroup are empty, focus returns to code and the window
        // stays open for the next contact.
        QCOMPARE(editTexts(), QStringList(13, QString()));
        QCOMPARE(FSabt->ngroup->text(), QString());
        QTRY_COMPARE(focused(), FSabt->code);
        QVERIFY(FSabt->isVisible());

        // A code no group has is stored as typed, Enter in the code or not.
        typeText(QStringLiteral("99"));
        // Clicking the add button straight after typing 99 runs no lookup. Code 99 and twelve
        // empty columns are stored.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(storedContacts(program).last(), QStringLiteral("99||||||||||||"));

        // Escape closes the window, empties it and brings the main window back; the
        // group name stays for the next opening.
        typeText(QStringLiteral("7"));
        // Enter on 7 fills ngroup. Escape then drops the half-typed name without storing it.
        press(Qt::Key_Return);
        typeText(QStringLiteral("نیمه‌کاره"));
        press(Qt::Key_Escape);
        QVERIFY(!FSabt->isVisible());
        QVERIFY(FormMain->isVisible());
        QCOMPARE(editTexts(), QStringList(13, QString()));
        // Reopening shows empty edits, but ngroup still holds the name of group 7.
        openForNewContact();
        QCOMPARE(FSabt->ngroup->text(), QStringLiteral("همکاران"));
        QTRY_COMPARE(focused(), FSabt->code);
        // Two rows remain: the escaped contact was never stored, and each of the two adds showed
        // one saved message.
        QCOMPARE(storedContacts(program).size(), 2);
        QCOMPARE(m_boxes->texts, QStringList(2, SavedMessage));
    }

    // Each edit keeps its caption, Arabic and Persian letters as they have always been.
    void editsShowTheirCaptions()
    {
        TestProgram program;
        const QList<std::pair<QString, QString>> captions{
            {"code", "كد گروه"},    {"name", "نــــام  "}, {"home", "مـنـزل"},     {"company", "محل كار"},
            {"fax", "دورنگار"},     {"mobil", "همراه"},    {"factory", "كارخانه"}, {"pish", "پيش شماره "},
            {"postcod", "كد پستي"}, {"city", "شهر"},       {"ad1", "آدرس 1"},      {"ad2", "آدرس 2"},
            {"ad3", "آدرس 3"},
        };
        // Each edit is found by object name, and QVERIFY2 reports the missing name. The caption
        // comparison is exact, so letters, tatweel and trailing blanks all count.
        for (const auto& [editName, caption] : captions) {
            auto* edit = FSabt->findChild<LabeledEdit*>(editName);
            QVERIFY2(edit, qPrintable(editName));
            QCOMPARE(edit->EditLabel()->text(), caption);
        }
    }

    void groupLookup_data()
    {
        QTest::addColumn<bool>("withGroups");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("groupShown");
        QTest::addColumn<QString>("focusIn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");

        // Icons are kept as int to fit the int column; none marks rows that expect no box.
        const int none = QMessageBox::NoIcon;
        const int plain = QMessageBox::Information;
        const int error = QMessageBox::Critical;
        // A code that finds a group shows its name in ngroup and moves focus to name. Every
        // failing row keeps focus on code.
        QTest::newRow("found") << true << "12"
                               << "دوازده"
                               << "name"
                               << "" << none;
        // "007" finds group 7, so the code is matched as a number, not as text.
        QTest::newRow("leading zeros") << true << "007"
                                       << "هفت"
                                       << "name"
                                       << "" << none;
        // Persian and Arabic-Indic digits are read as the number 12.
        QTest::newRow("Persian digits") << true << "۱۲"
                                        << "دوازده"
                                        << "name"
                                        << "" << none;
        QTest::newRow("Arabic-Indic digits") << true << "١٢"
                                             << "دوازده"
                                             << "name"
                                             << "" << none;
        // Code 3 belongs to two groups; the one added first is expected.
        QTest::newRow("two groups, one code: the first") << true << "3"
                                                         << "سه"
                                                         << "name"
                                                         << "" << none;
        QTest::newRow("last group") << true << "40"
                                    << "چهل"
                                    << "name"
                                    << "" << none;
        // A valid number that no group has empties ngroup and shows an Information box.
        QTest::newRow("no such group") << true << "99"
                                       << ""
                                       << "code" << GroupNotFoundMessage << plain;
        QTest::newRow("empty table") << false << "5"
                                     << ""
                                     << "code" << GroupNotFoundMessage << plain;
        // Text that is not a number leaves ngroup as it was and shows the conversion error with a
        // Critical icon, even when the table is empty.
        QTest::newRow("letters") << true << "abc" << Earlier << "code" << notAnInteger("abc") << error;
        QTest::newRow("letters, empty table")
            << false << "x" << Earlier << "code" << notAnInteger("x") << error;
        // 99999999999 exceeds the 32-bit maximum of 2147483647, so it fails as a conversion error,
        // not as an unknown group.
        QTest::newRow("beyond 32 bits")
            << true << "99999999999" << Earlier << "code" << notAnInteger("99999999999") << error;
    }

    void groupLookup()
    {
        QFETCH(bool, withGroups);
        QFETCH(QString, typed);
        QFETCH(QString, groupShown);
        QFETCH(QString, focusIn);
        QFETCH(QString, message);
        QFETCH(int, icon);

        // withGroups is captured by value. The groups go in as 7, 3, 12, a second 3, then 40, so
        // the duplicate comes after the first 3 and 40 is last.
        TestProgram program([withGroups](TestDatabase& db) {
            if (!withGroups)
                return;
            db.addGroup(7, QStringLiteral("هفت"));
            db.addGroup(3, QStringLiteral("سه"));
            db.addGroup(12, QStringLiteral("دوازده"));
            db.addGroup(3, QStringLiteral("سه دوم"));
            db.addGroup(40, QStringLiteral("چهل"));
        });
        openForNewContact();
        // Earlier is set before the lookup, so the rows can tell a cleared ngroup from an
        // untouched one.
        FSabt->ngroup->setText(Earlier);
        QTRY_COMPARE(focused(), FSabt->code);

        typeText(typed);
        press(Qt::Key_Return);
        QCOMPARE(FSabt->ngroup->text(), groupShown);
        QTRY_COMPARE(focusedName(), focusIn);
        // The code edit keeps exactly what was typed; "۱۲" is not rewritten as 12.
        QCOMPARE(FSabt->code->text(), typed);
        QCOMPARE(m_boxes->texts, message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(int(m_boxes->icons.value(0)), icon);
        // The lookup never opens the group list window, whatever the outcome.
        QVERIFY(!FListGroup->isVisible());
    }

    void addQuestion_data()
    {
        QTest::addColumn<bool>("escapeInTheBox");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stored");

        // Only No and Escape refuse; a box closed from its title bar answers Cancel, and the
        // contact is still stored.
        QTest::newRow("Yes") << false << int(QMessageBox::Yes) << true;
        QTest::newRow("No") << false << int(QMessageBox::No) << false;
        // No answer is preset here; the row expects the question to appear in texts and nothing to
        // be stored.
        QTest::newRow("Escape in the box") << true << 0 << false;
        QTest::newRow("box closed from its title bar") << false << int(QMessageBox::Cancel) << true;
    }

    void addQuestion()
    {
        QFETCH(bool, escapeInTheBox);
        QFETCH(int, answer);
        QFETCH(bool, stored);

        TestProgram program;
        openForNewContact();
        QTRY_COMPARE(focused(), FSabt->code);
        typeText(QStringLiteral("4"));
        // Focus moves with setFocus, not Enter, so no group lookup runs on code 4 in this empty
        // store.
        FSabt->name->setFocus();
        typeText(QStringLiteral("سارا"));

        const int boxesBefore = MessageBox::shownCount();
        if (!escapeInTheBox)
            MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);

        // Stored means the question plus the saved message; refused means the question alone.
        QCOMPARE(MessageBox::shownCount(), boxesBefore + (stored ? 2 : 1));
        if (escapeInTheBox)
            QCOMPARE(m_boxes->texts.value(0), SaveQuestion);
        QCOMPARE(storedContacts(program), stored ? QStringList{"4|سارا|||||||||||"} : QStringList());
        // A stored contact clears the edits; a refused one leaves code and name as typed.
        QCOMPARE(FSabt->code->text(), stored ? QString() : QStringLiteral("4"));
        QCOMPARE(FSabt->name->text(), stored ? QString() : QStringLiteral("سارا"));
        QCOMPARE(MessageBox::lastText(), stored ? SavedMessage : SaveQuestion);
        QVERIFY(FSabt->isVisible());
    }

    void addWithCodeThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // An empty code and a non-number code get different messages. 2147483648 is one past the
        // 32-bit maximum.
        QTest::newRow("empty") << "" << CodeMissingMessage;
        QTest::newRow("letters") << "x12" << CodeNotNumberMessage.arg("x12");
        QTest::newRow("beyond 32 bits") << "2147483648" << CodeNotNumberMessage.arg("2147483648");
    }

    void addWithCodeThatIsNoNumber()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);

        TestProgram program;
        openForNewContact();
        QTRY_COMPARE(focused(), FSabt->code);
        // setText bypasses the Enter lookup, and ngroup is set to Earlier, so the checks see what
        // the refused save leaves behind.
        FSabt->code->setText(typed);
        FSabt->name->setText(QStringLiteral("علی"));
        FSabt->ad3->setText(QStringLiteral("پلاک ۲"));
        FSabt->ngroup->setText(Earlier);

        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(m_boxes->texts, QStringList{message});
        // The refusal comes with an Information icon. Nothing is stored, and every typed value,
        // ngroup and focus on code stay in place.
        QCOMPARE(m_boxes->icons.value(0), QMessageBox::Information);
        QCOMPARE(storedContacts(program), QStringList());
        QCOMPARE(FSabt->code->text(), typed);
        QCOMPARE(FSabt->name->text(), QStringLiteral("علی"));
        QCOMPARE(FSabt->ngroup->text(), Earlier);
        QVERIFY(FSabt->isVisible());
        QTRY_COMPARE(focused(), FSabt->code);

        // The next contact starts clean: only what it carries is stored.
        FSabt->code->setText(QStringLiteral("5"));
        FSabt->ad3->clear();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        // The stored row has only code 5 and the kept name; ad3 was cleared, so nothing from the
        // refused attempt is written.
        QCOMPARE(storedContacts(program), QStringList{"5|علی|||||||||||"});
    }

    // A refused code leaves the window open with everything typed; corrected, the
    // edit is written. A contact read without a group may stay without one.
    void editWithACodeToCorrect_data()
    {
        // storedCode sets the contact's Code column: a null QVariant becomes SQL NULL, an empty
        // string becomes '', and an int is written as that number. An empty written means the
        // corrected code 4 is expected.
        QTest::addColumn<QVariant>("storedCode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("written");
        QTest::newRow("group emptied") << QVariant(8) << "" << CodeMissingMessage << "";
        QTest::newRow("letters") << QVariant(8) << "x" << CodeNotNumberMessage.arg("x") << "";
        // A contact read without a group can be saved with the code still empty, and no message
        // appears.
        QTest::newRow("no group, left empty") << QVariant() << "" << QString() << "|پویا|2||||||||||";
        QTest::newRow("empty text as group, left empty")
            << QVariant(QString()) << "" << QString() << "|پویا|2||||||||||";
        QTest::newRow("no group, letters typed") << QVariant() << "x" << CodeNotNumberMessage.arg("x") << "";
        // A Persian digit typed for a contact with no group is stored as the number 3.
        QTest::newRow("no group, given one") << QVariant() << "۳" << QString() << "3|پویا|2||||||||||";
    }

    void editWithACodeToCorrect()
    {
        QFETCH(QVariant, storedCode);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, written);
        if (storedCode.typeId() == QMetaType::QString && !qEnvironmentVariableIsEmpty("PHONEBOOK_TEST_STORE"))
            QSKIP("A server's integer Code holds no text.");

        // addContact takes an int code, so the UPDATE then sets Code for the one row. For example,
        // storedCode 8 gives "UPDATE Phone SET Code = 8".
        TestProgram program([&](TestDatabase& db) {
            db.addContact(8, QStringLiteral("پویا"), {"1"});
            db.exec(QStringLiteral("UPDATE Phone SET Code = %1")
                        .arg(storedCode.isNull()                         ? QStringLiteral("NULL")
                             : storedCode.typeId() == QMetaType::QString ? QStringLiteral("''")
                                                                         : storedCode.toString()));
        });
        bool stayedOpen = false;
        runModally(Mode::Edit, 1, [&] {
            QTRY_COMPARE(focused(), FSabt->code);
            // A stored 8 comes back as the Persian "۸". NULL and '' both give an empty toString,
            // so the edit shows nothing for either.
            QCOMPARE(FSabt->code->text(), storedCode.toString().isEmpty() ? QString() : QStringLiteral("۸"));
            FSabt->code->setText(typed);
            FSabt->home->setText(QStringLiteral("2"));
            // Rows without a message save on the first click; Ok is preset for the box that
            // follows.
            if (message.isEmpty()) {
                MessageBox::setNextAnswer(QMessageBox::Ok);
                QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
                return;
            }
            // The refused click shows the message and must leave the window open.
            QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
            QCOMPARE(m_boxes->texts, QStringList{message});
            // Pending events are processed first, so a close already queued would show up before
            // stayedOpen is read. stayedOpen is checked only after the modal run ends.
            QCoreApplication::processEvents();
            stayedOpen = FSabt->isVisible() && FSabt->ModalResult() == Form::mrNone;
            QCOMPARE(FSabt->home->text(), QStringLiteral("2"));
            QCOMPARE(focused(), FSabt->code);
            // Corrected, the same click writes it.
            FSabt->code->setText(QStringLiteral("4"));
            MessageBox::setNextAnswer(QMessageBox::Ok);
            QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
        });
        QVERIFY(!FSabt->isVisible());
        // Only rows with a message pass through the refusal that keeps the window open.
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(MessageBox::lastText(), EditedMessage);
        // The table is back in Browse, so no refused edit is left pending.
        QCOMPARE(DM->TableSabt->state(), Dataset::State::Browse);
        QCOMPARE(storedContacts(program), QStringList{written.isEmpty() ? "4|پویا|2||||||||||" : written});
    }

    // A write the store refuses leaves no pending row behind that a later add, edit
    // or showing of the window would write after all.
    void refusedWriteIsGivenUp()
    {
        // As the later checks show, while Refusal holds any row, inserts and updates on Phone fail
        // with "refused by the store".
        TestProgram program([](TestDatabase& db) {
            db.addContact(5, QStringLiteral("ثابت"), {QStringLiteral("111")});
            db.exec(QStringLiteral("CREATE TABLE Refusal (Reason TEXT)"));
            db.addRefusal(QStringLiteral("Phone"), {QStringLiteral("INSERT"), QStringLiteral("UPDATE")},
                          QStringLiteral("EXISTS (SELECT 1 FROM Refusal)"),
                          QStringLiteral("refused by the store"));
        });
        TestDatabase& store = program.store();
        // Inserting a row into Refusal switches refusal on, and emptying the table switches it
        // off.
        const QString refuse = QStringLiteral("INSERT INTO Refusal VALUES ('x')");
        const QString allow = QStringLiteral("DELETE FROM Refusal");

        // Adding.
        store.exec(refuse);
        openForNewContact();
        QTRY_COMPARE(focused(), FSabt->code);
        fillEdits(contactWith(QStringLiteral("6"), QStringLiteral("نخست")));
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        // The store's error is the only box, and every typed value stays in the edits.
        QCOMPARE(m_boxes->texts.size(), 1);
        QVERIFY2(m_boxes->texts[0].contains("refused by the store"), qPrintable(m_boxes->texts[0]));
        QCOMPARE(editTexts(), contactWith(QStringLiteral("6"), QStringLiteral("نخست")));

        // After refusal is lifted, name and home are changed. The saved row must show these
        // values, not the refused ones.
        store.exec(allow);
        FSabt->name->setText(QStringLiteral("دوم"));
        FSabt->home->clear();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(m_boxes->texts.last(), SavedMessage);
        QStringList second = contactWith(QStringLiteral("6"), QStringLiteral("نخست"));
        second[1] = QStringLiteral("دوم");
        second[2] = QString();
        // The original contact plus exactly one new row: the refused insert left nothing behind.
        const QStringList before{"5|ثابت|111||||||||||", second.join('|')};
        QCOMPARE(storedContacts(program), before);
        QTRY_COMPARE(focused(), FSabt->code);
        press(Qt::Key_Escape);

        // Editing: the window closes on the error; showing it again must not write the change.
        store.exec(refuse);
        // Editing row 1 while writes are refused. The window closes on the error, and home 222
        // must never reach the store.
        runModally(Mode::Edit, 1, [] {
            FSabt->home->setText(QStringLiteral("222"));
            QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
        });
        QVERIFY(!FSabt->isVisible());
        QVERIFY(m_boxes->texts.last().contains("refused by the store"));
        store.exec(allow);
        // A server's numbering does not take back the number a refused add drew.
        const int secondRow =
            store.rows(QStringLiteral("SELECT Row FROM Phone WHERE Name = 'دوم'")).value(0).toInt();
        // Reopening the second contact shows its stored values and writes nothing. The unchanged
        // table then proves the refused 222 was dropped.
        runModally(Mode::Edit, secondRow, [second] {
            QTRY_COMPARE(focused(), FSabt->code);
            // The stored group code comes back in Persian digits.
            QCOMPARE(editTexts(), QStringList{QStringLiteral("۶")} + second.mid(1));
            press(Qt::Key_Escape);
        });
        QCOMPARE(storedContacts(program), before);
    }

    // A folder the program may not write in: adding says why in Persian, keeps
    // what was typed, and the same add goes through once the folder is writable.
    void addInAnUnwritableFolderSaysWhyAndKeepsTheContact()
    {
        TestProgram program;
        // Read-only folders apply only to a database file, not a server.
        if (program.store().onServer())
            QSKIP("a file's folder");
        openForNewContact();
        QTRY_COMPARE(focused(), FSabt->code);
        const QStringList typed = contactWith(QStringLiteral("1"), QStringLiteral("نوشتنی"));
        fillEdits(typed);
        // The folder is made read-only only after the window is open and filled. If ImmutablePath
        // cannot do this, the test is skipped.
        ImmutablePath folder(program.store().folder());
        if (!folder.set)
            QSKIP("no way to make a folder read-only for this user");
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        // Exactly one box appears, explaining the read-only folder, and the typed contact stays in
        // the edits.
        QCOMPARE(m_boxes->texts.size(), 1);
        QVERIFY2(
            m_boxes->texts[0].contains(QStringLiteral("احتمالاً فقط‌خواندنی است")),
            qPrintable(m_boxes->texts[0]));
        QCOMPARE(editTexts(), typed);

        // With the folder writable again, the same click stores the contact exactly as typed.
        folder.release();
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(m_boxes->texts.last(), SavedMessage);
        QCOMPARE(storedContacts(program), QStringList{typed.join('|')});
        press(Qt::Key_Escape);
    }

    void editOverwritesTheLocatedContact()
    {
        // Three contacts in group 5. Rezā's two numbers fill home and company, as the check on the
        // opened window shows.
        TestProgram program([](TestDatabase& db) {
            db.addGroup(5, QStringLiteral("پنج"));
            db.addContact(5, QStringLiteral("مریم"), {QStringLiteral("100")});
            db.addContact(5, QStringLiteral("رضا"), {QStringLiteral("200"), QStringLiteral("201")});
            db.addContact(5, QStringLiteral("نادر"), {QStringLiteral("300")});
        });
        // The search, master and detail datasets are opened first, so the test can check
        // afterwards which of them read again. The detail is closed and reopened to read fresh.
        DM->QuerySearch->Open();
        DM->QueryMaster->Open();
        DM->QueryDetail->Close();
        DM->QueryDetail->Open();
        // Editing runs no group lookup, so ngroup keeps Earlier during and after the edit.
        FSabt->ngroup->setText(Earlier);

        // New values for all 13 edits, in column order (city before factory); fillEdits and
        // editTexts use this order.
        const QStringList changed{"8",  "رضا رضایی", "h",  "c",   "f",   "m",  "city",
                                  "fa", "p",         "pc", "آ ۱", "آ ۲", "آ ۳"};
        runModally(Mode::Edit, 2, [&] {
            QTRY_COMPARE(focused(), FSabt->code);
            QCOMPARE(editTexts(),
                     QStringList({"۵", "رضا", "200", "201", "", "", "", "", "", "", "", "", ""}));
            QCOMPARE(FSabt->ngroup->text(), Earlier);
            fillEdits(changed);
            // In edit mode, Enter from ad3 lands on BitBtn2, not the add button; Enter there
            // saves.
            QTest::mouseClick(FSabt->ad3, Qt::LeftButton);
            press(Qt::Key_Return);
            QCOMPARE(focused(), FSabt->BitBtn2);
            press(Qt::Key_Return);
        });

        QVERIFY(!FSabt->isVisible());
        QCOMPARE(m_boxes->texts, QStringList{EditedMessage});
        // Only the located middle row is replaced, and the rows keep their order.
        QCOMPARE(storedContacts(program),
                 QStringList({"5|مریم|100||||||||||", changed.join('|'), "5|نادر|300||||||||||"}));
        QCOMPARE(editTexts(), QStringList(13, QString()));
        QCOMPARE(FSabt->ngroup->text(), Earlier);
        // The search results are run again; the display by group keeps what it read.
        QCOMPARE(contactNames(), QStringList({"رضا رضایی", "مریم", "نادر"}));
        // The detail dataset still has its three old rows, with the first still under the old
        // name, so it was not read again.
        QCOMPARE(DM->QueryDetail->RecordCount(), 3);
        DM->QueryDetail->setRecNo(1);
        QCOMPARE(DM->QueryDetail->FieldByName(QStringLiteral("name")).AsString(), QStringLiteral("رضا"));
    }

    void deleteMode_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("answer");
        // OpenedFromMain takes 0, 1 or 2; only 1 brings the main window back when FSabt closes.
        QTest::addColumn<int>("openedFromMain");
        QTest::addColumn<bool>("deleted");

        QTest::newRow("button, No") << false << int(QMessageBox::No) << 0 << false;
        // Unlike the add question, closing the delete box (Cancel) does not delete.
        QTest::newRow("button, box closed") << false << int(QMessageBox::Cancel) << 0 << false;
        QTest::newRow("button, Yes") << false << int(QMessageBox::Yes) << 0 << true;
        // Escape in delete mode also asks the delete question, and Yes deletes.
        QTest::newRow("Escape, Yes, entry window opened from main last")
            << true << int(QMessageBox::Yes) << 1 << true;
        QTest::newRow("Escape, No, search window opened from main last")
            << true << int(QMessageBox::No) << 2 << false;
    }

    void deleteMode()
    {
        QFETCH(bool, escape);
        QFETCH(int, answer);
        QFETCH(int, openedFromMain);
        QFETCH(bool, deleted);

        TestProgram program([](TestDatabase& db) {
            db.addContact(2, QStringLiteral("بهرام"));
            db.addContact(2, QStringLiteral("کاوه"), {QStringLiteral("55")});
            db.addContact(2, QStringLiteral("لیلا"));
        });
        // Set before the run, because the window reads it when it closes.
        OpenedFromMain = openedFromMain;
        DM->QuerySearch->Open();
        const int boxesBefore = MessageBox::shownCount();
        runModally(Mode::Delete, 2, [&] {
            QTRY_COMPARE(focused(), FSabt->code);
            MessageBox::setNextAnswer(QMessageBox::StandardButton(answer));
            if (escape) {
                press(Qt::Key_Escape);
                return;
            }
            // In delete mode, Enter from ad3 lands on BitBtn3.
            QTest::mouseClick(FSabt->ad3, Qt::LeftButton);
            press(Qt::Key_Return);
            QCOMPARE(focused(), FSabt->BitBtn3);
            press(Qt::Key_Return);
        });

        QVERIFY(!FSabt->isVisible());
        QCOMPARE(FormMain->isVisible(), openedFromMain == 1);
        // A delete shows the question plus the deleted message; a refusal shows only the question.
        // texts stays empty because the question's answer was preset.
        QCOMPARE(MessageBox::shownCount(), boxesBefore + (deleted ? 2 : 1));
        QCOMPARE(m_boxes->texts, deleted ? QStringList{DeletedMessage} : QStringList());
        if (!deleted)
            QCOMPARE(MessageBox::lastText(), DeleteQuestion);
        const QStringList remaining =
            program.store().rows(QStringLiteral("SELECT Name FROM Phone ORDER BY Row"));
        QCOMPARE(remaining,
                 deleted ? QStringList({"بهرام", "لیلا"}) : QStringList({"بهرام", "کاوه", "لیلا"}));
        // contactNames runs the search again, so the deleted name is gone from the results too.
        QCOMPARE(contactNames().contains(QStringLiteral("کاوه")), !deleted);
        QCOMPARE(editTexts(), QStringList(13, QString()));
    }

    void leavingEditMode_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("openedFromMain");

        QTest::newRow("Escape, entry window opened from main last") << true << 1;
        QTest::newRow("back button, entry window opened from main last") << false << 1;
        QTest::newRow("back button, search window opened from main last") << false << 2;
        QTest::newRow("Escape, nothing opened from main yet") << true << 0;
    }

    void leavingEditMode()
    {
        QFETCH(bool, escape);
        QFETCH(int, openedFromMain);

        TestProgram program([](TestDatabase& db) { db.addContact(2, QStringLiteral("کاوه")); });
        OpenedFromMain = openedFromMain;
        // The name is changed before leaving. Neither Escape nor BitBtn1 writes it or shows a box,
        // and the edits are emptied.
        runModally(Mode::Edit, 1, [escape] {
            QTRY_COMPARE(focused(), FSabt->code);
            FSabt->name->setText(QStringLiteral("دیگر"));
            if (escape)
                press(Qt::Key_Escape);
            else
                QTest::mouseClick(FSabt->BitBtn1, Qt::LeftButton);
        });
        QVERIFY(!FSabt->isVisible());
        QCOMPARE(FormMain->isVisible(), openedFromMain == 1);
        QCOMPARE(editTexts(), QStringList(13, QString()));
        QCOMPARE(storedContacts(program), QStringList{"2|کاوه|||||||||||"});
        QCOMPARE(m_boxes->texts, QStringList());
    }

    // Look-alikes: the same code, the same name but for letter case.
    void lookAlikesActOnTheChosenOne_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<int>("chosen");
        QTest::newRow("edit the first") << false << 2;
        QTest::newRow("edit the second") << false << 3;
        QTest::newRow("delete the first") << true << 2;
        QTest::newRow("delete the second") << true << 3;
    }

    void lookAlikesActOnTheChosenOne()
    {
        QFETCH(bool, deleting);
        QFETCH(int, chosen);

        // Rows 2 and 3 share code 5 and a name that differs only in letter case; row 1 has another
        // code. The window must act on exactly the chosen Row.
        const QList<QStringList> contacts = {
            {"6", "Reza Karimi", "2"}, {"5", "Reza Karimi", "1"}, {"5", "REZA KARIMI", "3"}};
        TestProgram program([&](TestDatabase& db) {
            for (const QStringList& contact : contacts)
                db.addContact(contact[0].toInt(), contact[1], {contact[2]});
        });
        // Yes answers the delete question when deleting.
        MessageBox::setNextAnswer(QMessageBox::Yes);
        runModally(deleting ? Mode::Delete : Mode::Edit, chosen, [] {
            QTRY_COMPARE(focused(), FSabt->code);
            FSabt->home->setText(QStringLiteral("9"));
            // BitBtn2 is visible in edit mode; otherwise the delete button BitBtn3 is clicked.
            QTest::mouseClick(FSabt->BitBtn2->isVisible() ? FSabt->BitBtn2 : FSabt->BitBtn3, Qt::LeftButton);
        });
        QStringList expected;
        // Each contact is padded to 13 columns. The chosen row is skipped when deleting, or has
        // home set to 9 when editing. For example, editing row 3 gives "5|REZA KARIMI|9" plus ten
        // empty columns.
        for (int row = 1; row <= contacts.size(); ++row) {
            QStringList columns = contacts[row - 1] + QStringList(10, QString());
            if (row == chosen && deleting)
                continue;
            if (row == chosen)
                columns[2] = QStringLiteral("9");
            expected << columns.join('|');
        }
        QCOMPARE(storedContacts(program), expected);
    }

    // Nothing was chosen, or the chosen contact is gone: edit and delete would otherwise
    // act on whatever contact the table happened to stand on.
    void noContactFoundChangesNothing_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("goneSinceListed");

        QTest::newRow("edit, empty list") << false << false;
        QTest::newRow("edit, deleted by another program") << false << true;
        QTest::newRow("delete, empty list") << true << false;
        QTest::newRow("delete, deleted by another program") << true << true;
    }

    void noContactFoundChangesNothing()
    {
        QFETCH(bool, deleting);
        QFETCH(bool, goneSinceListed);

        TestProgram program([](TestDatabase& db) {
            db.addContact(5, QStringLiteral("مینا"), {QStringLiteral("100")});
            db.addContact(5, QStringLiteral("مهران"));
        });
        // The search is read while row 1 still exists and then row 1 is deleted behind it, so the
        // list still offers Row 1. Otherwise row 0 leaves the list closed.
        if (goneSinceListed) {
            DM->QuerySearch->Open();
            program.store().exec(QStringLiteral("DELETE FROM Phone WHERE Row = 1"));
        }
        const QStringList before = storedContacts(program);
        const int boxesBefore = MessageBox::shownCount();
        // When deleting, Yes answers the question, so two boxes appear: the question and the
        // not-found message. Editing shows only the not-found message.
        if (deleting)
            MessageBox::setNextAnswer(QMessageBox::Yes);
        runModally(deleting ? Mode::Delete : Mode::Edit, goneSinceListed ? 1 : 0, [deleting] {
            QTRY_COMPARE(focused(), FSabt->code);
            // An empty code would be refused first, so 5 is typed, letting the click reach the
            // not-found check.
            if (FSabt->code->text().isEmpty())
                FSabt->code->setText(QStringLiteral("5"));
            QTest::mouseClick(deleting ? FSabt->BitBtn3 : FSabt->BitBtn2, Qt::LeftButton);
        });
        QVERIFY(!FSabt->isVisible());
        QCOMPARE(m_boxes->texts, QStringList{ContactNotFoundMessage});
        QCOMPARE(MessageBox::shownCount(), boxesBefore + (deleting ? 2 : 1));
        QCOMPARE(storedContacts(program), before);
        // The table is back in Browse, so no insert or edit is left pending.
        QCOMPARE(DM->TableSabt->state(), Dataset::State::Browse);
    }

    // Pasted text keeps to the one line of its edit.
    void pastedLineBreaksAndTabsBecomeBlanks()
    {
        TestProgram program;
        openForNewContact();
        QTRY_COMPARE(focused(), FSabt->code);
        typeText(QStringLiteral("4"));
        // The clipboard holds a CR LF pair, a tab and a trailing newline. Each of these characters
        // becomes one blank: the pair gives the double blank after the first word, and the final
        // newline gives the trailing blank.
        QApplication::clipboard()->setText(QStringLiteral("خیابان آزادی\r\nکوچه ۵\tپلاک ۷\n"));
        FSabt->ad1->setFocus();
        QTest::keyClick(FSabt->ad1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(FSabt->ad1->text(), QStringLiteral("خیابان آزادی  کوچه ۵ پلاک ۷ "));
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(program.store().rows(QStringLiteral("SELECT Ad1 FROM Phone")),
                 QStringList{QStringLiteral("خیابان آزادی  کوچه ۵ پلاک ۷ ")});
    }

    // Texts longer than a one-line edit keeps by default (32 767 characters), as an
    // import stores them, stay whole when the contact is edited and saved.
    void longTextsStayWholeThroughAnEdit()
    {
        // The name has 40001 characters and the street 70000, both more than a one-line edit keeps
        // by default (32767).
        const QString name = QString(20000, QChar(0x0645)) + QString(20001, QLatin1Char('n'));
        const QString street = QString(70000, QChar(0x0627));
        TestProgram program([&](TestDatabase& db) {
            db.addGroup(5, QStringLiteral("پنج"));
            // The list fills the columns after name in column order, so street, the ninth entry,
            // lands in Ad1.
            db.addContact(5, name, {QStringLiteral("100"), {}, {}, {}, {}, {}, {}, {}, street});
        });
        DM->QuerySearch->Open();
        runModally(Mode::Edit, 1, [&] {
            QTRY_COMPARE(focused(), FSabt->code);
            QCOMPARE(FSabt->name->text().size(), name.size());
            FSabt->home->setFocus();
            // Selecting all before typing replaces home 100 with 200.
            FSabt->home->selectAll();
            typeText(QStringLiteral("200"));
            QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
        });
        QCOMPARE(m_boxes->texts, QStringList{EditedMessage});
        // Lengths and home are compared in one row, and the full name is compared separately, so a
        // cut or altered text fails either check.
        QCOMPARE(program.store().rows(QStringLiteral("SELECT length(Name), length(Ad1), Home FROM Phone")),
                 QStringList{QStringLiteral("40001|70000|200")});
        QCOMPARE(program.store().rows(QStringLiteral("SELECT Name FROM Phone")), QStringList{name});
    }

    void unusualTextIsStoredWhole_data()
    {
        QTest::addColumn<QString>("typedCode");
        QTest::addColumn<QString>("text");

        // Quote, statement and comment characters must be stored literally.
        QTest::newRow("quotes and statement characters") << "5"
                                                         << "O'Neil \"x\" ; -- ) ' OR '1'='1";
        // Pattern wildcards and backslashes must stay as typed.
        QTest::newRow("percent, underscore, backslash") << "5"
                                                        << "100% _a_ \\n \\";
        QTest::newRow("emoji") << "5"
                               << "سلام 😀👍🏽 خداحافظ";
        // The code "۵" is stored as 5.
        QTest::newRow("Arabic and Persian letters, tatweel, zero-width non-joiner")
            << "۵"
            << "كيك کیک مـي‌خواهم";
        // The Arabic-Indic code "١٥" is stored as 15.
        QTest::newRow("2000 characters")
            << "١٥" << QString(1000, QChar(0x0628)) + QString(1000, QLatin1Char('z'));
        QTest::newRow("40 000 characters, more than a one-line edit keeps by default")
            << "5" << QString(20000, QChar(0x0628)) + QString(20000, QLatin1Char('z'));
        // Blanks at both ends are kept.
        QTest::newRow("blanks around") << "5"
                                       << "  دو فاصله  ";
    }

    void unusualTextIsStoredWhole()
    {
        QFETCH(QString, typedCode);
        QFETCH(QString, text);

        TestProgram program;
        openForNewContact();
        QTRY_COMPARE(focused(), FSabt->code);
        typeText(typedCode);
        // mid(1) skips the code edit; each of the other twelve edits is focused and gets the text
        // typed into it.
        for (LabeledEdit* edit : editsInColumnOrder().mid(1)) {
            edit->setFocus();
            typeText(text);
        }
        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(m_boxes->texts, QStringList{SavedMessage});
        // Only "١٥" maps to 15; every other row's code is 5, typed either in Latin or in Persian
        // digits.
        const QString code = typedCode == QStringLiteral("١٥") ? QStringLiteral("15") : QStringLiteral("5");
        QCOMPARE(storedContacts(program), QStringList{contactWith(code, text).join('|')});
        QTRY_COMPARE(focused(), FSabt->code);
        press(Qt::Key_Escape);

        // The contact is found again by its unusual name and changed in place.
        runModally(Mode::Edit, 1, [] {
            QTRY_COMPARE(focused(), FSabt->code);
            FSabt->home->setText(QStringLiteral("تغییر"));
            QTest::mouseClick(FSabt->BitBtn2, Qt::LeftButton);
        });
        // Index 2 is home, the one column the edit changed.
        QStringList changed = contactWith(code, text);
        changed[2] = QStringLiteral("تغییر");
        QCOMPARE(storedContacts(program), QStringList{changed.join('|')});
    }
};

PROGRAM_TEST_MAIN(EntryWindowTest)
#include "tst_entrywindow.moc"
