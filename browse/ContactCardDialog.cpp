/*
 * Shows one contact's vCard as a QR code in a dialog. The constructor is private, so `showFor` is
 * the only way to make the dialog. It loads the contact of a row through `ContactExchange`, writes
 * it with `VCardFormat` and renders it with `QrCode`; it builds and shows the dialog only when
 * both the load and the render give something. The dialog keeps the card bytes and image it was
 * handed. It is shown non-modally and deletes itself when closed, so no caller holds a pointer to
 * it.
 */
#include "browse/ContactCardDialog.h"

#include "data/UnitDM.h"
#include "exchange/ContactExchange.h"
#include "exchange/VCardFormat.h"
#include "widgets/MessageBox.h"
#include "widgets/QrCode.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString CardTitle = QStringLiteral("کد کیوآر مخاطب");
const QString CardExplanation = QStringLiteral("این کد را با دوربین گوشی بخوانید تا «%1» به دفترچه‌ی تلفن "
                                               "گوشی افزوده شود.");
const QString CloseCaption = QStringLiteral("بستن");
const QString ContactGone = QStringLiteral("این مخاطب دیگر در دفترچه نیست.");
const QString CardTooLong = QStringLiteral("نشانی‌ها و شماره‌های این مخاطب بیش از گنجایش یک کد کیوآر "
                                           "است.");
// Pixels a module: large enough for a phone held at arm's length from the screen.
constexpr int ModulePixels = 4;
} // namespace

// The card and code are moved in, so `card()` and `code()` return exactly what `showFor` rendered;
// `name` only fills the `%1` of the explanation.
ContactCardDialog::ContactCardDialog(QWidget* parent, const QString& name, QByteArray card, QImage code)
    : QDialog(parent), m_card(std::move(card)), m_code(std::move(code))
{
    setObjectName(QStringLiteral("ContactCardDialog"));
    // `showFor` keeps no pointer to the dialog, so this attribute is what frees it on close;
    // without it every card opened would stay alive until its parent is destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(CardTitle);
    auto* layout = new QVBoxLayout(this);
    auto* explanation = new QLabel(CardExplanation.arg(name), this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("CardCode"));
    picture->setPixmap(QPixmap::fromImage(m_code));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(CloseCaption);
    // The Close button emits rejected; `reject` closes the dialog, which the delete-on-close
    // attribute then frees.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ContactCardDialog::showFor(QWidget* parent, qint64 row)
{
    const QList<ContactRecord> contacts = ContactExchange::load(DM->ADOConnection, row);
    // An empty list means the store has no contact with that row any more, so the user gets a
    // message instead of an empty card.
    if (contacts.isEmpty()) {
        MessageBox::information(ContactGone);
        return;
    }
    // Without the directory's identity: no UID, so the code stays small enough to read.
    QByteArray card = VCardFormat::write(contacts);
    QImage code = QrCode::image(card, ModulePixels);
    // A null image stands for a card too long for one code, and no dialog is made.
    if (code.isNull()) {
        MessageBox::information(CardTooLong);
        return;
    }
    // The explanation names the first loaded contact, while the card holds every contact that was
    // loaded.
    auto* dialog = new ContactCardDialog(parent, contacts.first().text(QStringLiteral("Name")),
                                         std::move(card), std::move(code));
    dialog->show();
}
