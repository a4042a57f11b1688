#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "entry/UnitSabt.h"
#include "tests/support/BrowseDriver.h"
#include "tests/support/EntryWindowDriver.h"
#include "tests/support/ProgramTestMain.h"
#include "tests/support/TestProgram.h"
#include "tests/support/VisualOrder.h"
#include "widgets/BitBtn.h"
#include "widgets/DBText.h"
#include "widgets/KeyboardLayout.h"
#include "widgets/LabeledEdit.h"
#include "widgets/MessageBox.h"

#include <QStyle>
#include <memory>

using namespace BrowseDriver;

namespace {

// Numbers as users type them: groups split by blanks, two numbers in one field,
// Arabic-Indic digits (whose hyphen the bidirectional algorithm would run right to
// left), Persian digits and Latin digits.
const QStringList Numbers = {
    QStringLiteral("0912 123 4567"), QStringLiteral("+98 912 111 2233, +98 935 000 1122"),
    QStringLiteral("٠٢١-٨٨٧٧٦٦٥٥"), QStringLiteral("۰۲۱-۸۸۷۷۶۶۵۵"), QStringLiteral("021-88776655")};

const QString NamePrefix = QStringLiteral("شماره");

QString nameOf(qsizetype number)
{
    return NamePrefix + QLatin1Char(' ') + QString::number(number + 1);
}

// One contact per number, holding it in each of its six number fields.
void fillStore(TestDatabase& store)
{
    store.addGroup(1, QStringLiteral("دوستان"));
    for (qsizetype i = 0; i < Numbers.size(); ++i) {
        const QString& n = Numbers[i];
        // Home, Company, Fax, Mobil, City, Factory, Pish, Postcod.
        store.addContact(1, nameOf(i),
                         {n, n, n, n, QStringLiteral("تهران"), QStringLiteral("کارخانه"), n, n});
    }
}

// Empty when shown, laid out in direction with font, reads typed's characters left
// to right in their typed order; otherwise what is wrong.
QString typedOrderFault(const QString& shown, const QString& typed, const QFont& font,
                        Qt::LayoutDirection direction)
{
    if (BidiText::withoutDirectionMarks(shown) != typed)
        return QStringLiteral("shows \"%1\" for \"%2\"").arg(shown, typed);
    const QList<qreal> centres = VisualOrder::typedCharacterCentres(shown, font, direction);
    if (!VisualOrder::risesStrictly(centres))
        return QStringLiteral("\"%1\" drawn at %2").arg(typed, VisualOrder::describe(centres));
    return {};
}

// The number cells of a grid's rows, each read as the grid draws it: its font and
// the grid's direction. The edit role is the stored text.
void verifyGridCells(const DBGrid* grid, int nameColumn, const QList<int>& numberColumns)
{
    const QAbstractItemModel* model = grid->model();
    QCOMPARE(model->rowCount(), Numbers.size());
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, nameColumn).data().toString();
        const QString typed = Numbers.value(name.section(QLatin1Char(' '), 1).toInt() - 1);
        for (const int column : numberColumns) {
            const QModelIndex cell = model->index(row, column);
            const QVariant cellFont = cell.data(Qt::FontRole);
            const QString fault = typedOrderFault(cell.data(Qt::DisplayRole).toString(), typed,
                                                  cellFont.isValid() ? cellFont.value<QFont>() : grid->font(),
                                                  grid->layoutDirection());
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1, row %2, column %3: %4")
                                                     .arg(grid->objectName())
                                                     .arg(row)
                                                     .arg(column)
                                                     .arg(fault)));
            QCOMPARE(cell.data(Qt::EditRole).toString(), typed);
        }
    }
}

// Walks the grid's rows with the arrow keys; on each, the detail texts for the mobile
// number, the dialling prefix and the postal code show the row's number in order.
void verifyDetailTexts(DBGrid* grid, int nameColumn, const QList<DBText*>& texts)
{
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QCOMPARE(currentRow(grid), row);
        const QString name = grid->model()->index(row, nameColumn).data().toString();
        const QString typed = Numbers.value(name.section(QLatin1Char(' '), 1).toInt() - 1);
        for (const DBText* text : texts) {
            // A number longer than its place shows its typed start and "…", the whole in the tooltip.
            QString shownPart = typed;
            if (!text->toolTip().isEmpty()) {
                QCOMPARE(text->toolTip(), typed);
                shownPart = BidiText::withoutDirectionMarks(text->text());
                QVERIFY2(shownPart.endsWith(QChar(0x2026)) && typed.startsWith(shownPart.chopped(1)),
                         qPrintable(shownPart));
            }
            const QString fault =
                typedOrderFault(text->text(), shownPart, text->font(), text->layoutDirection());
            QVERIFY2(fault.isEmpty(), qPrintable(text->objectName() + QStringLiteral(": ") + fault));
        }
        QTest::keyClick(grid, Qt::Key_Down);
    }
}

// The x of the edit's cursor at each step from the start to the end of its text, as
// the Right arrow moves it one typed character at a time.
QList<qreal> cursorSteps(LabeledEdit* edit)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    QList<qreal> steps;
    for (qsizetype typed = 0; typed <= edit->typedText().size(); ++typed) {
        steps << edit->inputMethodQuery(Qt::ImCursorRectangle).toRectF().x();
        QTest::keyClick(edit, Qt::Key_Right);
    }
    return steps;
}

// The edit shows typed in its typed order, right-aligned, and is typed on the Persian layout.
QString editFault(LabeledEdit* edit, const QString& typed)
{
    if (edit->typedText() != typed)
        return QStringLiteral("%1 holds \"%2\" for \"%3\"").arg(edit->objectName(), edit->typedText(), typed);
    const QList<qreal> steps = cursorSteps(edit);
    if (!VisualOrder::risesStrictly(steps))
        return QStringLiteral("%1: cursor for \"%2\" at %3")
            .arg(edit->objectName(), typed, VisualOrder::describe(steps));
    if (edit->cursorPosition() != edit->text().size())
        return QStringLiteral("%1: the Right arrow stopped short of the end").arg(edit->objectName());
    if (!(QStyle::visualAlignment(edit->layoutDirection(), edit->alignment()) & Qt::AlignRight))
        return QStringLiteral("%1 is not right-aligned").arg(edit->objectName());
    if (!KeyboardLayout::isRightToLeftInput(edit))
        return QStringLiteral("%1 does not take the Persian keyboard").arg(edit->objectName());
    return {};
}

QList<LabeledEdit*> numberEdits()
{
    return {FSabt->home, FSabt->company, FSabt->fax, FSabt->mobil, FSabt->pish, FSabt->postcod};
}

} // namespace

// Telephone numbers and postal codes read left to right as typed in every list,
// detail text and edit of the right-to-left windows, and are stored as typed.
class NumberOrderTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<BoxWatcher> m_boxes;

    QStringList storedNumbers(const QString& name) const
    {
        return m_program->store().rows(
            QStringLiteral("SELECT Home, Company, Fax, Mobil, Pish, Postcod FROM Phone WHERE Name = '%1'")
                .arg(name));
    }

    static void goToRow(DBGrid* grid, const QString& name)
    {
        grid->setFocus();
        const int target = int(columnTexts(grid, 2).indexOf(name));
        QVERIFY2(target >= 0, qPrintable(name));
        while (currentRow(grid) < target)
            QTest::keyClick(grid, Qt::Key_Down);
        while (currentRow(grid) > target)
            QTest::keyClick(grid, Qt::Key_Up);
    }

    static void searchAllContacts()
    {
        openSearchWindow();
        FormSearch->ESearch->setFocus();
        typeKeyByKey(FormSearch->ESearch, NamePrefix);
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>(fillStore);
        m_boxes = std::make_unique<BoxWatcher>();
    }

    void cleanup()
    {
        m_boxes.reset();
        m_program.reset();
    }

    void searchWindowShowsNumbersInTypedOrder()
    {
        searchAllContacts();
        verifyGridCells(FormSearch->DBGrid1, 2, {3, 4, 5});
        verifyDetailTexts(FormSearch->DBGrid1, 2,
                          {FormSearch->DBText1, FormSearch->DBText4, FormSearch->DBText5});
    }

    void displayByGroupShowsNumbersInTypedOrder()
    {
        inDisplayByGroup([] {
            verifyGridCells(Form1->DBGrid1, 0, {1, 2, 3});
            verifyDetailTexts(Form1->DBGrid1, 0, {Form1->DBText1, Form1->DBText4, Form1->DBText5});
        });
    }

    // Another program may store direction controls inside a number; an override
    // among them must not draw the number backwards, and the store keeps them.
    void storedDirectionControlsDoNotReorderANumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");

        const QString number = QStringLiteral("09120000007");
        QTest::newRow("right-to-left override") << (QChar(0x202E) + number) << number;
        QTest::newRow("override closed mid-number")
            << (QChar(0x202E) + QStringLiteral("0912") + QChar(0x202C) + QStringLiteral("0000007")) << number;
        QTest::newRow("right-to-left embedding") << (QChar(0x202B) + number) << number;
        QTest::newRow("unclosed right-to-left isolate") << (QChar(0x2067) + number) << number;
        QTest::newRow("override in Arabic-Indic digits")
            << (QChar(0x202E) + QStringLiteral("٠٢١-٨٨٧٧")) << QStringLiteral("٠٢١-٨٨٧٧");
    }

    void storedDirectionControlsDoNotReorderANumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);

        m_program->store().exec(QStringLiteral("DELETE FROM Phone"));
        m_program->store().addContact(1, nameOf(0),
                                      {stored, stored, stored, stored, QString(), QString(), stored, stored});
        searchAllContacts();
        const DBGrid* grid = FormSearch->DBGrid1;
        QCOMPARE(grid->model()->rowCount(), 1);
        for (const int column : {3, 4, 5}) {
            const QModelIndex cell = grid->model()->index(0, column);
            const QVariant cellFont = cell.data(Qt::FontRole);
            const QString fault = typedOrderFault(cell.data(Qt::DisplayRole).toString(), shown,
                                                  cellFont.isValid() ? cellFont.value<QFont>() : grid->font(),
                                                  grid->layoutDirection());
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        for (const DBText* text : {FormSearch->DBText1, FormSearch->DBText4, FormSearch->DBText5}) {
            const QString fault = typedOrderFault(text->text(), shown, text->font(), text->layoutDirection());
            QVERIFY2(fault.isEmpty(), qPrintable(text->objectName() + QStringLiteral(": ") + fault));
        }
        QCOMPARE(storedNumbers(nameOf(0)), QStringList{QStringList(6, stored).join(QLatin1Char('|'))});
    }

    // A contact chosen in the search window opens with its numbers in order in the edits.
    void entryWindowShowsStoredNumbersInTypedOrder()
    {
        searchAllContacts();
        for (qsizetype i = 0; i < Numbers.size(); ++i) {
            goToRow(FormSearch->DBGrid1, nameOf(i));
            QStringList faults;
            duringModalRun(FSabt, [&] {
                for (LabeledEdit* edit : numberEdits())
                    faults << editFault(edit, Numbers[i]);
                QTest::mouseClick(FSabt->BitBtn1, Qt::LeftButton);
            });
            QTest::keyClick(FormSearch->DBGrid1, Qt::Key_Return);
            faults.removeAll(QString());
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        }
    }

    void typedNumbersShowInOrderAndAreStoredAsTyped_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("typed");

        for (const QString& number : Numbers)
            QTest::newRow(qPrintable(number)) << number << number;
        // Marks that came with pasted text are no part of the number.
        QTest::newRow("isolate marks typed along")
            << (QChar(0x2066) + QStringLiteral("٠٢١-٨٨٧٧") + QChar(0x2069)) << QStringLiteral("٠٢١-٨٨٧٧");
        QTest::newRow("left-to-right marks typed along")
            << (QStringLiteral("0912") + QChar(0x200E) + QStringLiteral(" 123"))
            << QStringLiteral("0912 123");
    }

    void typedNumbersShowInOrderAndAreStoredAsTyped()
    {
        QFETCH(QString, keys);
        QFETCH(QString, typed);

        EntryWindowDriver::openForNewContact();
        QTRY_COMPARE(EntryWindowDriver::focused(), FSabt->code);
        typeKeyByKey(FSabt->code, QStringLiteral("1"));
        QTest::keyClick(FSabt->code, Qt::Key_Return);
        QCOMPARE(EntryWindowDriver::focused(), FSabt->name);
        typeKeyByKey(FSabt->name, QStringLiteral("تازه"));
        for (LabeledEdit* edit : numberEdits()) {
            edit->setFocus();
            typeKeyByKey(edit, keys);
            const QString fault = editFault(edit, typed);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }

        MessageBox::setNextAnswer(QMessageBox::Yes);
        QTest::mouseClick(FSabt->BitBtn4, Qt::LeftButton);
        QCOMPARE(m_boxes->texts, QStringList{QStringLiteral(".اطلاعات ثبت شد ")});
        QCOMPARE(storedNumbers(QStringLiteral("تازه")),
                 QStringList{QStringList(6, typed).join(QLatin1Char('|'))});
    }

    // Backspace and Delete remove a typed character each time, also beside the mark
    // that keeps groups of Arabic-Indic digits in order.
    void editingKeysRemoveTypedCharacters_data()
    {
        QTest::addColumn<int>("rightSteps");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("left");

        const int backspace = Qt::Key_Backspace;
        const int del = Qt::Key_Delete;
        QTest::newRow("backspace behind the hyphen")
            << 4 << QList<int>{backspace} << QStringLiteral("٠٢١٨٨٧٧");
        QTest::newRow("backspace twice behind the hyphen")
            << 4 << QList<int>{backspace, backspace} << QStringLiteral("٠٢٨٨٧٧");
        QTest::newRow("delete before the hyphen") << 3 << QList<int>{del} << QStringLiteral("٠٢١٨٨٧٧");
        QTest::newRow("backspace before the hyphen")
            << 3 << QList<int>{backspace} << QStringLiteral("٠٢-٨٨٧٧");
        // Left from behind the hyphen stops between it and the mark.
        QTest::newRow("backspace after stepping back to the hyphen")
            << 4 << QList<int>{Qt::Key_Left, backspace} << QStringLiteral("٠٢-٨٨٧٧");
        QTest::newRow("delete behind the hyphen") << 4 << QList<int>{del} << QStringLiteral("٠٢١-٨٧٧");
    }

    void editingKeysRemoveTypedCharacters()
    {
        QFETCH(int, rightSteps);
        QFETCH(QList<int>, keys);
        QFETCH(QString, left);

        EntryWindowDriver::openForNewContact();
        LabeledEdit* edit = FSabt->home;
        edit->setFocus();
        typeKeyByKey(edit, QStringLiteral("٠٢١-٨٨٧٧"));
        QTest::keyClick(edit, Qt::Key_Home);
        for (int step = 0; step < rightSteps; ++step)
            QTest::keyClick(edit, Qt::Key_Right);
        for (const int key : keys)
            QTest::keyClick(edit, Qt::Key(key));
        const QString fault = editFault(edit, left);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

PROGRAM_TEST_MAIN(NumberOrderTest)
#include "tst_numberorder.moc"
