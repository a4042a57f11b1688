#include "reports/UnitReport.h"

#include "data/SenderAddress.h"
#include "store/BidiText.h"
#include "store/Dataset.h"

#include <QRegularExpression>

namespace {

const QString QRLabel1Caption = QStringLiteral("فرستنده : شركت نیلاسپ");
// Begins the sender's line when the office named its own.
const QString SenderPrefix = QStringLiteral("فرستنده : ");
// The fixed sender's boxes end at the left where their texts do; an office's own
// lines, of any length, get the room up to the sheet's margin (mm).
const QRectF FixedSenderName(27.52, 122.77, 61.65, 8.20);
const QRectF FixedSenderPlace(33.87, 135.47, 55.30, 6.88);
const QRectF OfficeSenderName(12.00, 122.77, 77.17, 8.20);
const QRectF OfficeSenderPlace(12.00, 135.47, 77.17, 6.88);
const QRectF OfficeSenderSecondLine(12.00, 142.60, 77.17, 6.88);
const QString LaddCaption = QStringLiteral("گيرنده :");
const QString LTelCaption = QStringLiteral("تلفن  :");
const QString LPCCaption = QStringLiteral("كد پستي :");
// The sender's city and post-office box, on one line; the box number is
// isolated as the number fields are, so that it keeps its typed order.
const QString SenderPlace = QStringLiteral("تهران - صندوق پستی ");
const QString SenderBox = QStringLiteral("۱۴۳۳۵-۱۸۷");
// Joins the parts of a slot's text.
const QString SlotSeparator = QStringLiteral("-");
// Between the telephone numbers: a "-" would join them into what reads as one
// number, a comma and a blank cannot.
const QString NumberSeparator = QStringLiteral("، ");
// Ends an address line shortened to leave the name its room.
const QString Ellipsis = QStringLiteral("…");

QFont mitra(int points, bool bold)
{
    return QFont(QStringLiteral("Mitra"), points, bold ? QFont::Bold : QFont::Normal);
}

} // namespace

TReport* Report = nullptr;

TReport::TReport(QObject* parent) : BandReport(QStringLiteral("Report"), parent)
{
    setMargins(5, 10, 10, 10);
    TitleBand1 = addBand(ReportBand::Kind::Title, 113.77);
    // The labels stand on the sheet itself, placed from its corner.
    QRLabel1 = addText(nullptr, QStringLiteral("QRLabel1"), FixedSenderName, mitra(15, true));
    QRLabel1->setCaption(QRLabel1Caption);
    QRLabel3 = addText(nullptr, QStringLiteral("QRLabel3"), FixedSenderPlace, mitra(13, true));
    QRLabel3->setCaption(SenderPlace + BidiText::leftToRight(SenderBox));
    // Under the fixed sender's two lines, for an office's second address line.
    SenderSecondLine =
        addText(nullptr, QStringLiteral("SenderSecondLine"), OfficeSenderSecondLine, mitra(13, true));
    Ladd = addText(nullptr, QStringLiteral("Ladd"), QRectF(182.03, 247.65, 10.85, 6.88), mitra(13, true));
    Ladd->setCaption(LaddCaption);
    QR1 = addText(nullptr, QStringLiteral("QR1"), QRectF(64.03, 247.65, 116.68, 7.41), mitra(14, false));
    QR3 = addText(nullptr, QStringLiteral("QR3"), QRectF(64.03, 255.32, 116.68, 7.41), mitra(14, false));
    QRLabel4 =
        addText(nullptr, QStringLiteral("QRLabel4"), QRectF(64.03, 263.79, 116.68, 7.41), mitra(14, false));
    LTel = addText(nullptr, QStringLiteral("LTel"), QRectF(182.03, 271.46, 10.05, 7.14), mitra(13, true));
    LTel->setCaption(LTelCaption);
    QR4 = addText(nullptr, QStringLiteral("QR4"), QRectF(64.03, 271.46, 116.68, 7.67), mitra(14, false));
    LPC = addText(nullptr, QStringLiteral("LPC"), QRectF(182.03, 279.14, 15.08, 6.88), mitra(13, true));
    LPC->setCaption(LPCCaption);
    QR5 = addText(nullptr, QStringLiteral("QR5"), QRectF(64.03, 279.14, 116.68, 7.41), mitra(14, false));
}

namespace {

// The contact's field as it prints: a number keeps its typed order.
QString shown(const Dataset& contact, const QString& fieldName)
{
    return contact.FieldByName(fieldName).DisplayText();
}

// The numbers in the slot's order, those left empty left out.
QString telephoneNumbers(const Dataset& contact)
{
    QStringList numbers;
    for (const char* field : {"Mobil", "Company", "Pish"}) {
        const QString number = shown(contact, QLatin1String(field));
        if (!number.isEmpty())
            numbers << number;
    }
    return numbers.join(NumberSeparator);
}

// An address line followed by the name, for a slot that carries both. The name
// is never dropped: where the slot cannot hold both whole, the line gives up
// its last words, then all of them.
QString lineThenName(const ReportLabel& slot, const QString& line, const QString& name)
{
    const QString both = line + SlotSeparator + name;
    if (slot.printsWhole(both))
        return both;
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (words.size() > 1) {
        words.removeLast();
        const QString shortened = words.join(QLatin1Char(' ')) + Ellipsis + SlotSeparator + name;
        if (slot.printsWhole(shortened))
            return shortened;
    }
    return name;
}

// The office's text with each number in it (a post-office box "۱۴۳۳۵-۱۸۷", a
// telephone "021-44001122") isolated as the fixed sender's box is, so that it keeps
// its typed order inside the Persian line.
QString withNumbersIsolated(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}]+(?:[-/.][0-9\\x{06F0}-\\x{06F9}\\x{0660}-"
                       "\\x{0669}]+)*"));
    QString result;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : number.globalMatch(text)) {
        result += text.mid(done, match.capturedStart() - done) + BidiText::leftToRight(match.captured());
        done = match.capturedEnd();
    }
    return result + text.mid(done);
}

} // namespace

void TReport::fillSender(const Connection& store)
{
    const SenderAddress sender = SenderAddress::read(store);
    if (sender.isEmpty()) {
        QRLabel1->box = FixedSenderName;
        QRLabel3->box = FixedSenderPlace;
        QRLabel1->setCaption(QRLabel1Caption);
        QRLabel3->setCaption(SenderPlace + BidiText::leftToRight(SenderBox));
        SenderSecondLine->setCaption(QString());
        return;
    }
    QRLabel1->box = OfficeSenderName;
    QRLabel3->box = OfficeSenderPlace;
    QRLabel1->setCaption(SenderPrefix + withNumbersIsolated(sender.name));
    QRLabel3->setCaption(withNumbersIsolated(sender.firstLine));
    SenderSecondLine->setCaption(withNumbersIsolated(sender.secondLine));
}

void TReport::fillSlotsFromSearchResult(const Dataset& contact, const QString& nameField)
{
    fillSender(contact.store());
    QR1->setCaption(shown(contact, QStringLiteral("City")) + SlotSeparator +
                    shown(contact, QStringLiteral("Ad1")));
    const QString line = shown(contact, QStringLiteral("Ad2"));
    const QString name = shown(contact, nameField);
    // The third slot is empty here, so a name the second cannot hold as well takes it.
    if (QR3->printsWhole(line + SlotSeparator + name)) {
        QR3->setCaption(line + SlotSeparator + name);
        QRLabel4->setCaption(QString());
    } else {
        QR3->setCaption(line);
        QRLabel4->setCaption(name);
    }
    QR4->setCaption(telephoneNumbers(contact));
    QR5->setCaption(shown(contact, QStringLiteral("Postcod")));
}

void TReport::fillSlotsFromGroupMember(const Dataset& contact)
{
    fillSender(contact.store());
    QR1->setCaption(shown(contact, QStringLiteral("City")) + SlotSeparator +
                    shown(contact, QStringLiteral("Ad1")));
    QR3->setCaption(shown(contact, QStringLiteral("Ad2")));
    QRLabel4->setCaption(lineThenName(*QRLabel4, shown(contact, QStringLiteral("Ad3")),
                                      shown(contact, QStringLiteral("Name"))));
    QR4->setCaption(telephoneNumbers(contact));
    QR5->setCaption(shown(contact, QStringLiteral("Postcod")));
}
