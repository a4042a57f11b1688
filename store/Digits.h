#pragma once

#include <QString>

// The digits of the three sets a user may type or read: Latin 0-9, Persian
// (U+06F0-U+06F9) and Arabic-Indic (U+0660-U+0669).
namespace Digits {

// The value 0 to 9 of a digit of any of the sets; -1 for any other character.
int valueOf(char32_t c);

// Latin digits written as Persian ones; everything else unchanged.
QString persian(QString text);

} // namespace Digits
