/*
 * Gives telephone-number grid cells and detail texts a context menu. It can copy the number, hand
 * it to the desktop as a tel: or sms: link, or open the contact's QR card. The two `attach`
 * overloads only decide whether a menu applies: a telephone column, a current row, and a number
 * with at least one digit. Both then share `popUp`, which builds a menu that deletes itself.
 * `dialledForm` is the one normalisation behind both links and behind that digit check.
 */
#include "browse/NumberMenu.h"

#include "browse/ContactCardDialog.h"
#include "data/ContactColumns.h"
#include "store/DataSource.h"
#include "store/Dataset.h"
#include "store/Digits.h"
#include "store/Field.h"
#include "widgets/DBGrid.h"
#include "widgets/DBText.h"
#include "widgets/ErrorBox.h"
#include "widgets/MessageBox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>

namespace {
const QString CopyCaption = QStringLiteral("کپی شماره");
const QString CallCaption = QStringLiteral("تماس با این شماره");
const QString MessageCaption = QStringLiteral("فرستادن پیامک به این شماره");
const QString CardCaption = QStringLiteral("کد کیوآر مخاطب برای گوشی…");
const QString NoHandler = QStringLiteral(
    "روی این رایانه برنامه‌ای برای تماس و پیامک نیست.");

// Hands link to the desktop; says so when nothing on the desktop takes it.
void open(const QUrl& link)
{
    // `openUrl` returns false when no handler on the desktop takes the scheme; the user is told
    // rather than left with nothing happening.
    if (!QDesktopServices::openUrl(link))
        MessageBox::information(NoHandler);
}
} // namespace

// Scans left to right. A character `Digits::valueOf` maps to v ≥ 0 is written as '0' + v. A + is
// kept only before anything else has been kept. The first letter ends the scan, and all other
// characters are dropped. Example: "+98 (21) 555 ext 12" gives "+9821555".
QString NumberMenu::dialledForm(const QString& number)
{
    QString dialled;
    for (const QChar character : number) {
        const int digit = Digits::valueOf(character.unicode());
        if (digit >= 0)
            dialled += QChar(u'0' + digit);
        else if (character == u'+' && dialled.isEmpty())
            dialled += character;
        else if (character.isLetter())
            break;
    }
    // A lone + with no digit counts as no number, so the callers' `isEmpty` checks turn it away.
    return dialled == QStringLiteral("+") ? QString() : dialled;
}

QUrl NumberMenu::callLink(const QString& number)
{
    return QUrl(QStringLiteral("tel:") + dialledForm(number));
}

QUrl NumberMenu::messageLink(const QString& number)
{
    return QUrl(QStringLiteral("sms:") + dialledForm(number));
}

// Only the part after the last dot is looked up: "Phone.Home" and "Home" both find the Home
// column, and an unknown name gives false.
bool NumberMenu::isTelephoneField(const QString& fieldName)
{
    // The group search names the contact's columns by their table: Phone.Home.
    const ContactColumn* column = ContactColumns::find(fieldName.section(u'.', -1));
    return column && column->kind == ContactColumn::Kind::Telephone;
}

void NumberMenu::attach(DBGrid* grid)
{
    // With this policy Qt emits `customContextMenuRequested` in widget coordinates, for a
    // right-click and for the menu key alike.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid](const QPoint& position) {
        ErrorBox::run([grid, position] {
            // The menu key opens it on the current cell.
            QModelIndex cell = grid->indexAt(position);
            // The menu key may give a point over no cell; then the current cell is used, and with
            // no current cell nothing opens.
            if (!cell.isValid())
                cell = grid->currentIndex();
            const DataSource* source = grid->dataSource();
            // The data source is required because `popUp` dereferences its dataset.
            if (!cell.isValid() || !source || !isTelephoneField(grid->column(cell.column()).fieldName))
                return;
            // The number is taken from the cell as the grid reports it, not read from the dataset.
            const QString number = cell.data(Qt::AccessibleTextRole).toString();
            if (dialledForm(number).isEmpty())
                return;
            // The menu is about that contact: its row becomes the current one.
            grid->setCurrentIndex(cell);
            popUp(grid, grid->viewport()->mapToGlobal(grid->visualRect(cell).center()), number,
                  *source->DataSet());
        });
    });
}

void NumberMenu::attach(DBText* text)
{
    text->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(text, &QWidget::customContextMenuRequested, text, [text](const QPoint& position) {
        ErrorBox::run([text, position] {
            const DataSource* source = text->dataSource();
            const Dataset* contacts = source ? source->DataSet() : nullptr;
            // A negative `RecNo` means no current record, so there is no field value to read.
            if (!contacts || !contacts->Active() || contacts->RecNo() < 0 ||
                !isTelephoneField(text->dataField()))
                return;
            // Unlike the grid, the text's number is read from the dataset's current record.
            const QString number = contacts->FieldByName(text->dataField()).AsString();
            if (!dialledForm(number).isEmpty())
                popUp(text, text->mapToGlobal(position), number, *contacts);
        });
    });
}

void NumberMenu::popUp(QWidget* owner, const QPoint& globalPosition, const QString& number,
                       const Dataset& contacts)
{
    // The menu is parented to `owner` and frees itself on close; `popup` does not block, so
    // nothing after it waits for a choice.
    auto* menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("NumberMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    // Each action captures `number` by value, because the menu outlives this call.
    menu->addAction(CopyCaption, [number] { QGuiApplication::clipboard()->setText(number); });
    menu->addAction(CallCaption, [number] { ErrorBox::run([number] { open(callLink(number)); }); });
    menu->addAction(MessageCaption, [number] { ErrorBox::run([number] { open(messageLink(number)); }); });
    // The contact the menu was opened on, found again in the store when its code is asked for.
    const Field* row = contacts.FindField(QStringLiteral("Row"));
    // Without a Row field or value the card entry is left out; copy, call and message still work.
    if (row && !row->IsNull()) {
        menu->addSeparator();
        const qint64 contact = row->Value().toLongLong();
        menu->addAction(CardCaption, [owner, contact] {
            // The dialog is parented to the owner's top-level window rather than to the widget.
            ErrorBox::run([owner, contact] { ContactCardDialog::showFor(owner->window(), contact); });
        });
    }
    menu->popup(globalPosition);
}
