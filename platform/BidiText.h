#pragma once

#include <QString>

namespace BidiText {

// The text as a left-to-right island inside any surrounding text: a telephone
// number such as "0912 123 4567" keeps its typed order in a right-to-left line
// instead of having its groups reordered. A text of digits and separators alone
// is also held left to right inside, since Arabic-Indic digits joined by a
// hyphen ("٠٢١-٨٨٧٧") would otherwise still run right to left; a text with
// letters keeps their own direction. The marks are invisible and never stored.
inline QString leftToRight(const QString& text)
{
    if (text.isEmpty())
        return text;
    constexpr QChar LeftToRightIsolate(0x2066);
    constexpr QChar PopIsolate(0x2069);
    constexpr QChar LeftToRightOverride(0x202D);
    constexpr QChar PopFormatting(0x202C);
    for (const QChar c : text) {
        if (c.isLetter())
            return LeftToRightIsolate + text + PopIsolate;
    }
    return LeftToRightIsolate + (LeftToRightOverride + text + PopFormatting) + PopIsolate;
}

} // namespace BidiText
