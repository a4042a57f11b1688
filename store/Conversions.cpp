/*
 * Parses an integer the user typed, by hand. It trims ASCII spaces, takes one optional sign, then
 * accumulates digits through Digits::valueOf, so ASCII, Persian and Arabic-Indic digits may mix.
 * Every failure throws through throwNotAnInteger, whose message carries the original, untrimmed
 * text.
 */
#include "store/Conversions.h"

#include "store/Digits.h"

#include <limits>

namespace {

[[noreturn]] void throwNotAnInteger(const QString& text)
{
    throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

} // namespace

int StrToInt(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 is trimmed; a tab or a no-break space stays and then fails as a non-digit.
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;

    bool negative = false;
    if (begin < end && (text.at(begin) == u'-' || text.at(begin) == u'+')) {
        negative = text.at(begin) == u'-';
        ++begin;
    }
    // A lone sign or an all-space text leaves nothing to parse, so "-" and "   " throw.
    if (begin == end)
        throwNotAnInteger(text);

    // The magnitude of INT_MIN is one more than INT_MAX, so the limit depends on the sign.
    const qint64 limit =
        negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const int digit = Digits::valueOf(text.at(i).unicode());
        if (digit < 0)
            throwNotAnInteger(text);
        magnitude = magnitude * 10 + digit;
        // Because the check runs after each digit, the 64-bit magnitude never overflows.
        // "-2147483648" reaches 2147483648, equal to its limit, and passes; "2147483648" exceeds
        // 2147483647 and throws.
        if (magnitude > limit)
            throwNotAnInteger(text);
    }
    return int(negative ? -magnitude : magnitude);
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}
