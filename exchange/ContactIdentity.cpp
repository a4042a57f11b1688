/*
 * Builds the key that says whether two contacts are the same: the folded name with its blanks
 * removed, then one '|'-separated field for each telephone column, each reduced to Latin digits
 * after the Pish text is applied as a prefix. The mobile column gets no prefix. dialledDigits does
 * the digit reduction for every number.
 */
#include "exchange/ContactIdentity.h"

#include "data/ContactColumns.h"
#include "exchange/DialledNumber.h"
#include "store/Digits.h"
#include "store/PersianText.h"

namespace {

// The digits of a number in Latin digits, with an international + written as 00.
QString dialledDigits(const QString& typed)
{
    // Digits are gathered as they are met. Anything without a digit value is dropped, except a +
    // that comes before the first digit.
    QString digits;
    bool plus = false;
    for (const char32_t c : typed.toUcs4()) {
        if (const int value = Digits::valueOf(c); value >= 0)
            digits += QLatin1Char(char('0' + value));
        else if (c == U'+' && digits.isEmpty())
            plus = true;
    }
    // For example, "+98 21 555" gives the digits 9821555, then 009821555, and then 021555 once the
    // 0098 rule below applies. A + with no digits after it gives an empty string.
    if (plus && !digits.isEmpty())
        digits.prepend(QStringLiteral("00"));
    if (digits.startsWith(QStringLiteral("0098")))
        digits.replace(0, 4, QStringLiteral("0"));
    return digits;
}

} // namespace

QString ContactIdentity::of(const QHash<QString, QString>& texts)
{
    using namespace ContactColumns;
    const QString prefix = texts.value(ContactColumns::name(Pish));
    QString key = name(texts.value(ContactColumns::name(Name)));
    // A mobile number is dialled without the city's prefix.
    const QString mobile = ContactColumns::name(Mobil);
    // Every telephone column adds its field even when it is empty, so the fields keep their
    // places. The same number under Home and under Fax therefore gives different keys.
    for (const QString& column : telephoneNames())
        key += QLatin1Char('|') + number(texts.value(column), column == mobile ? QString() : prefix);
    return key;
}

QString ContactIdentity::name(const QString& typed)
{
    // PersianText::folded works on UTF-8 bytes, so the name goes through UTF-8 on the way in and
    // back.
    const QByteArray utf8 = typed.toUtf8();
    QString folded =
        QString::fromStdString(PersianText::folded(std::string_view(utf8.constData(), size_t(utf8.size()))));
    // Whitespace is removed only after folding.
    folded.removeIf([](QChar c) { return c.isSpace(); });
    return folded;
}

QString ContactIdentity::number(const QString& typed, const QString& prefix)
{
    return dialledDigits(DialledNumber::withPrefix(typed, prefix));
}
