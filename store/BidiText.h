#pragma once

#include <QString>

namespace BidiText {

inline constexpr QChar LeftToRightMark(0x200E);

// The invisible characters that steer the direction of text: marks, embeddings,
// overrides and isolates. None of them belongs in a stored value.
inline bool isDirectionMark(QChar character)
{
    const char16_t code = character.unicode();
    return code == 0x200E || code == 0x200F || code == 0x061C || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

inline QString withoutDirectionMarks(QString text)
{
    text.removeIf(isDirectionMark);
    return text;
}

// Arabic-Indic digits count as Arabic numbers, and the bidirectional algorithm
// lets a separator between two of them run right to left: "٠٢١-٨٨٧٧٦٦٥٥" would
// show its second group first even in a left-to-right line. A left-to-right mark
// after each run of such digits that more text follows keeps the groups in their
// typed order; other text gains no mark.
inline QString keepDigitGroupsInOrder(const QString& text)
{
    QString result;
    result.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        result += text[i];
        const bool endsArabicNumber = text[i].direction() == QChar::DirAN && i + 1 < text.size() &&
                                      text[i + 1].direction() != QChar::DirAN;
        if (endsArabicNumber)
            result += LeftToRightMark;
    }
    return result;
}

// The text as a left-to-right island inside any surrounding text: a telephone
// number such as "0912 123 4567" keeps its typed order in a right-to-left line
// instead of having its groups reordered. Direction marks that came stored inside
// the text are left out of what is shown, since an override among them (U+202E)
// would draw the number backwards; the stored text keeps them. The marks added
// (U+2066, U+2069 and those of keepDigitGroupsInOrder) are invisible and are not
// stored.
inline QString leftToRight(const QString& text)
{
    const QString plain = withoutDirectionMarks(text);
    if (plain.isEmpty())
        return plain;
    return QChar(0x2066) + keepDigitGroupsInOrder(plain) + QChar(0x2069);
}

} // namespace BidiText
