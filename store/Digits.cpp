/*
 * Reads a digit of any of the three sets by its offset from that set's zero, and shifts Latin
 * digits onto the Persian set.
 */
#include "store/Digits.h"

namespace Digits {

namespace {

constexpr char32_t PersianZero = 0x06F0;
constexpr char32_t ArabicIndicZero = 0x0660;

} // namespace

int valueOf(char32_t c)
{
    for (const char32_t zero : {char32_t(u'0'), PersianZero, ArabicIndicZero}) {
        if (c >= zero && c <= zero + 9)
            return int(c - zero);
    }
    return -1;
}

QString persian(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(char16_t(PersianZero + (c.unicode() - u'0')));
    }
    return text;
}

} // namespace Digits
