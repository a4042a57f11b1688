#include "exchange/DialledNumber.h"

#include <algorithm>

namespace {

// The digits of a text as ASCII, whichever digit set was typed.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += QChar(u'0' + c.digitValue());
    return digits;
}

// The zero of the one digit set a text's digits are in: null when it has no
// digits or mixes sets, as ASCII and Persian digits.
QChar digitSetOf(const QString& text)
{
    QChar zero;
    for (const QChar c : text) {
        if (!c.isDigit())
            continue;
        const QChar own(char16_t(c.unicode() - c.digitValue()));
        if (!zero.isNull() && zero != own)
            return {};
        zero = own;
    }
    return zero;
}

bool onlyDigitsAndSeparators(const QString& number)
{
    return std::all_of(number.cbegin(), number.cend(),
                       [](QChar c) { return c.isDigit() || QStringLiteral(" -.()").contains(c); });
}

// A national number: 0, area code and local number, as 021 22334455.
constexpr qsizetype LongestDialledNumber = 11;

// A landline number as a phone must dial it: the prefix in front, with the 0 a
// bare area code lacks, in the number's own digit set. Only where the result is
// one such number; anything else is written as typed: a number starting with 0
// or +, holding more than digits and separators (a list, an extension), too long
// for one number (a range, or the area code typed already), in mixed digit sets,
// or a prefix that is not only digits.
} // namespace

QString DialledNumber::withPrefix(const QString& number, const QString& prefix)
{
    const QString typed = number.trimmed();
    const QString prefixText = prefix.trimmed();
    const QString prefixDigits = digitsOf(prefixText);
    const QString numberDigits = digitsOf(typed);
    const QChar zero = digitSetOf(typed);
    const bool leadingZero = prefixDigits.startsWith(u'0');
    if (prefixDigits.isEmpty() || prefixDigits.size() != prefixText.size() || zero.isNull() ||
        numberDigits.startsWith(u'0') || !onlyDigitsAndSeparators(typed) ||
        (leadingZero ? 0 : 1) + prefixDigits.size() + numberDigits.size() > LongestDialledNumber)
        return number;
    QString dialled = leadingZero ? QString() : QString(zero);
    for (const QChar digit : prefixDigits)
        dialled += QChar(char16_t(zero.unicode() + digit.digitValue()));
    return dialled + typed;
}
