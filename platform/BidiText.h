#pragma once

#include <QString>

namespace BidiText {

// The text as a left-to-right island inside any surrounding text: a telephone
// number such as "0912 123 4567" keeps its typed order in a right-to-left line
// instead of having its groups reordered. The marks (U+2066, U+2069) are
// invisible and are not stored.
inline QString leftToRight(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QChar(0x2066) + text + QChar(0x2069);
}

} // namespace BidiText
