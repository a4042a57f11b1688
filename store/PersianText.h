#pragma once

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// Text rules for Persian data inside SQLite: the LIKE operator and the
// collation that a connection installs over SQLite's built-in ones.
namespace PersianText {

// Folds a code point for matching: letter case is ignored; the Arabic yeh
// (U+064A), alef maksura (U+0649), yeh with hamza (U+0626) and kaf (U+0643)
// count as the Persian yeh (U+06CC) and kaf (U+06A9) that a Persian keyboard
// types; the alef forms آ أ إ ٱ and the superscript alef count as ا, ة and ۀ
// as ه, ؤ as و; Persian and Arabic-Indic digits count as 0 to 9; a Latin letter
// with accents counts as the bare letter, an Arabic presentation form as its
// letter.
char32_t fold(char32_t c);

// SQL LIKE over UTF-8 texts with % and _ wildcards and an optional escape
// character (0 for none), comparing folded code points. Diacritics
// (U+064B to U+065F), Latin combining accents, kashida, the lone hamza ء, the
// blank and the zero-width joiner and non-joiner count for nothing on either
// side; a ؤ before a waw counts as a yeh, as in «مسؤول» and «مسئول».
bool like(std::string_view pattern, std::string_view text, char32_t escape = 0);

// A LIKE pattern compiled once, for matching many texts as like() does.
class Pattern
{
public:
    explicit Pattern(std::string_view pattern, char32_t escape = 0);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    bool matches(std::string_view text) const;

private:
    std::u32string m_symbols;
};

// The text as LIKE compares it, in UTF-8: folded, without the characters that
// count for nothing. A pattern without wildcards matches a text exactly when
// its folded form stands in the text's.
std::string folded(std::string_view text);

// The code point c appended to text in UTF-8.
void appendUtf8(std::string& text, char32_t c);

// The digits of a telephone number as 0 to 9, without its separators, Iran's
// country code (+98, 0098) written as the trunk 0: what the SQL function
// digits(text) gives.
std::string digitsOf(std::string_view text);

// One key for each text whose byte order is the order NOCASE gives the texts: the
// Persian alphabet, numbers inside them by their value. For sorting many texts in
// memory, made with one collator.
std::vector<std::string> sortKeys(const std::vector<std::string_view>& texts);
// Replaces LIKE (two and three arguments) and the NOCASE collation on db, and
// adds digits(text), the digits of a telephone number as 0 to 9 without its
// separators.
// NOCASE orders by the Persian alphabet (ICU's fa_IR rules), so that
// "order by name" puts پ after ب, چ after ج, ژ after ز and گ after ک, and
// numbers inside names by their value.
void install(sqlite3* db);

} // namespace PersianText
