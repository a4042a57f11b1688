/*
 * Cuts long text after MaxCharacters units, one fewer when the cut would split a surrogate pair.
 */
#include "exchange/QuotedText.h"

QString QuotedText::start(const QString& text)
{
    if (text.size() <= MaxCharacters)
        return text;
    qsizetype end = MaxCharacters;
    // Never half a character.
    if (text[end].isLowSurrogate())
        --end;
    return text.left(end) + QChar(0x2026);
}
