/*
 * Builds a modal form of three line edits, filled from the kept sender address, and hands back
 * their text on sender(). A line kept empty shows its grey placeholder, which comes from the fixed
 * hint constants. OK and Cancel go straight to QDialog's accept and reject with no check, so every
 * field may be left empty, and the explanation above the fields says what that means.
 */
#include "mainwindow/SenderAddressDialog.h"

#include "store/BidiText.h"
#include "widgets/Look.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace {

const QString Title = QStringLiteral("نشانی فرستنده");
const QString NameCaption = QStringLiteral("نام فرستنده:");
const QString FirstLineCaption = QStringLiteral("نشانی:");
const QString SecondLineCaption = QStringLiteral("دنبالهٔ نشانی:");
const QString NameHint = QStringLiteral("شركت نیلاسپ");
// The box number isolated, as the envelope prints it, so that it keeps its typed order.
const QString FirstLineHint =
    QStringLiteral("تهران - صندوق پستی ") + BidiText::leftToRight(QStringLiteral("۱۴۳۳۵-۱۸۷"));
const QString Explanation =
    QStringLiteral("این نشانی روی پاکت‌های همهٔ میزهای این دفتر تلفن چاپ می‌شود. اگر همه "
                   "را "
                   "خالی "
                   "بگذارید، فرستندهٔ همیشگی پاکت چاپ می‌شود.");
const QString OkCaption = QStringLiteral("تأیید");
const QString CancelCaption = QStringLiteral("انصراف");
// Wide enough for an address line as long as the envelope holds.
constexpr int MinimumWidth = 460;

// Each edit starts with the kept text, so its hint appears only where that part was kept empty.
QLineEdit* edit(const QString& text, const QString& hint, const QString& objectName)
{
    auto* made = new QLineEdit(text);
    made->setObjectName(objectName);
    made->setPlaceholderText(hint);
    return made;
}

} // namespace

SenderAddressDialog::SenderAddressDialog(QWidget* parent, const SenderAddress& kept)
    : QDialog(parent), m_name(edit(kept.name, NameHint, QStringLiteral("senderName"))),
      m_firstLine(edit(kept.firstLine, FirstLineHint, QStringLiteral("senderFirstLine"))),
      m_secondLine(edit(kept.secondLine, QString(), QStringLiteral("senderSecondLine")))
{
    setObjectName(QStringLiteral("SenderAddressDialog"));
    setWindowTitle(Title);
    setMinimumWidth(MinimumWidth);
    // The right-to-left layout places each caption to the right of its edit, matching the Persian
    // captions.
    setLayoutDirection(Qt::RightToLeft);
    setLocale(QLocale(QLocale::Persian, QLocale::Iran));
    setFont(Look::pixelFont(QStringLiteral("Nazanin"), 15));

    auto* explanation = new QLabel(Explanation);
    explanation->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Ok)->setText(OkCaption);
    buttons->button(QDialogButtonBox::Cancel)->setText(CancelCaption);

    auto* form = new QFormLayout(this);
    // A single-widget row, so the wrapped explanation spans the whole width above the fields.
    form->addRow(explanation);
    form->addRow(NameCaption, m_name);
    form->addRow(FirstLineCaption, m_firstLine);
    form->addRow(SecondLineCaption, m_secondLine);
    form->addRow(buttons);
    // Plain QDialog slots, with no override, so nothing is checked before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SenderAddress SenderAddressDialog::sender() const
{
    // Returned as typed, without trimming. The braced initialiser fills SenderAddress's members in
    // declaration order: name, then the first line, then the second line.
    return {m_name->text(), m_firstLine->text(), m_secondLine->text()};
}
