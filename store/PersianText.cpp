#include "store/PersianText.h"

#include "store/Digits.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <unicode/ucol.h>
#include <unicode/uiter.h>

namespace PersianText {
namespace {

constexpr char32_t AnyRun = 0x110000; // %
constexpr char32_t AnyOne = 0x110001; // _

// Decodes one code point and advances; a malformed byte stands for itself.
char32_t decode(const unsigned char*& s, const unsigned char* end)
{
    const unsigned char b = *s++;
    if (b < 0x80)
        return b;
    int extra = 0;
    char32_t c = 0;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        c = b & 0x07;
    } else {
        return b;
    }
    if (end - s < extra)
        return b;
    for (int i = 0; i < extra; ++i) {
        if ((s[i] & 0xC0) != 0x80)
            return b;
        c = (c << 6) | (s[i] & 0x3F);
    }
    s += extra;
    return c;
}

// Marks and other characters that a reader does not count as part of the word.
constexpr char32_t Ignorable = 0x110002;
// A waw with hamza: before a waw it is the seat that «مسئول» writes as a yeh
// with hamza («مسؤول»), elsewhere a waw («مؤمن»).
constexpr char32_t HamzaOnWaw = 0x110003;
constexpr char32_t Yeh = 0x06CC;
constexpr char32_t Waw = 0x0648;

// The letter a presentation form (as text pasted from a PDF holds) stands for.
char32_t letterOfForm(char32_t c)
{
    if (c < 0xFB50 || c > 0xFEFC)
        return c;
    switch (QChar::decompositionTag(c)) {
    case QChar::Initial:
    case QChar::Medial:
    case QChar::Final:
    case QChar::Isolated:
        break;
    default:
        return c;
    }
    const QString letters = QChar::decomposition(c);
    return letters.size() == 1 ? letters.at(0).unicode() : c;
}

// fold() of a code point that is no presentation form.
char32_t foldLetter(char32_t c);

char32_t significantOf(char32_t c)
{
    c = letterOfForm(c);
    switch (c) {
    case ' ':    // a name is the same written with or without a blank
    case 0x200C: // zero-width non-joiner, the half-space
    case 0x200D: // zero-width joiner
    case 0x0640: // kashida
    case 0x0621: // hamza on its own: «علاءالدین» is «علاالدین»
        return Ignorable;
    case 0x0624:
        return HamzaOnWaw;
    default:
        break;
    }
    if ((c >= 0x064B && c <= 0x065F) || (c >= 0x0300 && c <= 0x036F))
        return Ignorable; // Arabic diacritics and hamza above and below; Latin accents
    return foldLetter(c);
}

// significantOf() for the one- and two-byte characters of UTF-8 (Latin and
// Arabic letters, digits, marks), looked up rather than worked out for every
// character of every row that LIKE reads.
class SignificantTable
{
public:
    SignificantTable()
    {
        for (char32_t c = 0; c < Size; ++c)
            m_symbols[c] = significantOf(c);
    }
    char32_t operator()(char32_t c) const { return c < Size ? m_symbols[c] : significantOf(c); }

private:
    static constexpr char32_t Size = 0x800;
    char32_t m_symbols[Size];
};

const SignificantTable significant;

// What a waw with hamza counts as, given the symbol that follows it.
char32_t hamzaOnWaw(char32_t next)
{
    return next == Waw || next == HamzaOnWaw ? Yeh : Waw;
}

// The next stored symbol that counts, or 0 at the end of the text.
char32_t nextSymbol(const unsigned char*& s, const unsigned char* end)
{
    while (s < end) {
        const char32_t c = significant(decode(s, end));
        if (c == HamzaOnWaw) {
            const unsigned char* ahead = s;
            return hamzaOnWaw(nextSymbol(ahead, end));
        }
        if (c != Ignorable)
            return c;
    }
    return 0;
}

// Greedy wildcard match with one backtracking point for the last %; each
// text position is decoded again after a backtrack, so no buffer is needed.
bool match(const char32_t* p, const char32_t* pEnd, const unsigned char* s, const unsigned char* sEnd)
{
    const char32_t* starP = nullptr;
    const unsigned char* starS = nullptr;
    for (;;) {
        const unsigned char* before = s;
        const char32_t c = nextSymbol(s, sEnd);
        if (c == 0)
            break;
        if (p < pEnd && *p == AnyRun) {
            starP = ++p;
            starS = s = before;
            continue;
        }
        if (p < pEnd && (*p == AnyOne || *p == c)) {
            ++p;
            continue;
        }
        if (!starP)
            return false;
        s = starS;
        nextSymbol(s, sEnd);
        starS = s;
        p = starP;
    }
    while (p < pEnd && *p == AnyRun)
        ++p;
    return p == pEnd;
}

// Each waw with hamza among symbols as what it counts as before what follows it.
void resolveHamzaOnWaw(std::u32string& symbols)
{
    for (size_t i = symbols.size(); i-- > 0;) {
        if (symbols[i] == HamzaOnWaw)
            symbols[i] = hamzaOnWaw(i + 1 < symbols.size() ? symbols[i + 1] : 0);
    }
}

// A pattern compiled to folded code points and wildcard markers.
struct CompiledPattern
{
    std::u32string symbols;
};

CompiledPattern compile(std::string_view pattern, char32_t escape)
{
    CompiledPattern compiled;
    auto s = reinterpret_cast<const unsigned char*>(pattern.data());
    const auto end = s + pattern.size();
    auto add = [&compiled](char32_t c) {
        const char32_t symbol = significant(c);
        // Typed marks are left out, as they are in stored text.
        if (symbol != Ignorable)
            compiled.symbols.push_back(symbol);
    };
    while (s < end) {
        const char32_t c = decode(s, end);
        if (escape && c == escape && s < end)
            add(decode(s, end));
        else if (c == '%')
            compiled.symbols.push_back(AnyRun);
        else if (c == '_')
            compiled.symbols.push_back(AnyOne);
        else
            add(c);
    }
    resolveHamzaOnWaw(compiled.symbols);
    return compiled;
}

bool matchCompiled(const CompiledPattern& pattern, std::string_view text)
{
    auto s = reinterpret_cast<const unsigned char*>(text.data());
    const char32_t* p = pattern.symbols.data();
    return match(p, p + pattern.symbols.size(), s, s + text.size());
}

void likeFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL, like the built-in operator
    }
    char32_t escape = 0;
    if (argc == 3) {
        const auto e = reinterpret_cast<const char*>(sqlite3_value_text(argv[2]));
        const std::string_view escapeText(e, sqlite3_value_bytes(argv[2]));
        auto s = reinterpret_cast<const unsigned char*>(escapeText.data());
        const auto end = s + escapeText.size();
        escape = escapeText.empty() ? 0 : decode(s, end);
        if (escapeText.empty() || s != end) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    // The pattern is usually a constant of the statement: compile it once and
    // keep it with the statement for the following rows.
    auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(context, 0));
    if (!compiled) {
        const auto p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        compiled = new CompiledPattern(compile(std::string_view(p, sqlite3_value_bytes(argv[0])), escape));
        sqlite3_set_auxdata(context, 0, compiled,
                            [](void* data) { delete static_cast<CompiledPattern*>(data); });
        compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(context, 0));
        if (!compiled) { // SQLite could not keep it and has already freed it
            const auto again = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const CompiledPattern local =
                compile(std::string_view(again, sqlite3_value_bytes(argv[0])), escape);
            const auto t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
            sqlite3_result_int(context,
                               matchCompiled(local, std::string_view(t, sqlite3_value_bytes(argv[1]))));
            return;
        }
    }
    const auto t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    sqlite3_result_int(context, matchCompiled(*compiled, std::string_view(t, sqlite3_value_bytes(argv[1]))));
}

void digitsFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const std::string digits = digitsOf(std::string_view(
        reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0])));
    sqlite3_result_text(context, digits.data(), int(digits.size()), SQLITE_TRANSIENT);
}

int byteOrder(int aLength, const void* a, int bLength, const void* b)
{
    const int c = std::memcmp(a, b, static_cast<size_t>(std::min(aLength, bLength)));
    return c != 0 ? c : aLength - bLength;
}

int collate(void* collator, int aLength, const void* a, int bLength, const void* b)
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(a), aLength,
                         static_cast<const char*>(b), bLength, &status);
    if (U_FAILURE(status))
        return byteOrder(aLength, a, bLength, b);
    if (result != UCOL_EQUAL)
        return result == UCOL_LESS ? -1 : 1;
    // Equal for the alphabet but not the same bytes: keep the order total.
    return byteOrder(aLength, a, bLength, b);
}

} // namespace

char32_t fold(char32_t c)
{
    return foldLetter(letterOfForm(c));
}

namespace {

char32_t foldLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    switch (c) {
    case 0x064A: // Arabic yeh
    case 0x0649: // Arabic alef maksura
    case 0x0626: // yeh with hamza above
        return 0x06CC;
    case 0x0643: // Arabic kaf
        return 0x06A9;
    case 0x0622: // alef with madda above
    case 0x0623: // alef with hamza above
    case 0x0625: // alef with hamza below
    case 0x0671: // alef wasla
        return 0x0627;
    case 0x0629: // teh marbuta
    case 0x06C0: // heh with yeh above
        return 0x0647;
    case 0x0624: // waw with hamza above
        return 0x0648;
    case 0x0670: // superscript (dagger) alef: «عبدالرحمٰن» is «عبدالرحمان»
        return 0x0627;
    default:
        break;
    }
    if (const int digit = Digits::valueOf(c); digit >= 0)
        return '0' + digit;
    if (c >= 0x0600 && c <= 0x06FF) // Arabic script has no letter case
        return c;
    // A Latin, Greek or Cyrillic letter with accents counts as the bare letter: "José" is "jose".
    if ((c < 0x0600 || (c >= 0x1E00 && c <= 0x1FFF)) && QChar::decompositionTag(c) == QChar::Canonical)
        return foldLetter(QChar::decomposition(c).at(0).unicode());
    return QChar::toCaseFolded(c);
}

} // namespace

std::string folded(std::string_view text)
{
    auto s = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = s + text.size();
    std::string result;
    result.reserve(text.size());
    while (const char32_t c = nextSymbol(s, end))
        appendUtf8(result, c);
    return result;
}

void appendUtf8(std::string& text, char32_t c)
{
    if (c < 0x80) {
        text += char(c);
    } else if (c < 0x800) {
        text += char(0xC0 | (c >> 6));
        text += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += char(0xE0 | (c >> 12));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    } else {
        text += char(0xF0 | (c >> 18));
        text += char(0x80 | ((c >> 12) & 0x3F));
        text += char(0x80 | ((c >> 6) & 0x3F));
        text += char(0x80 | (c & 0x3F));
    }
}

std::string digitsOf(std::string_view text)
{
    auto s = reinterpret_cast<const unsigned char*>(text.data());
    const auto end = s + text.size();
    std::string digits;
    bool plus = false;
    while (s < end) {
        const char32_t c = fold(decode(s, end));
        if (c >= '0' && c <= '9')
            digits += char(c);
        else if (c == '+' && digits.empty())
            plus = true;
    }
    // Iran's country code stands for the trunk 0: "+98 912" and "0098 912" are "0912".
    const std::string_view countryCode = plus ? "98" : "0098";
    if (digits.size() > countryCode.size() && digits.compare(0, countryCode.size(), countryCode) == 0)
        digits.replace(0, countryCode.size(), "0");
    return digits;
}

Pattern::Pattern(std::string_view pattern, char32_t escape) : m_symbols(compile(pattern, escape).symbols) {}

Pattern::~Pattern() = default;

bool Pattern::matches(std::string_view text) const
{
    auto s = reinterpret_cast<const unsigned char*>(text.data());
    return match(m_symbols.data(), m_symbols.data() + m_symbols.size(), s, s + text.size());
}

bool like(std::string_view pattern, std::string_view text, char32_t escape)
{
    return matchCompiled(compile(pattern, escape), text);
}
namespace {

// The collator of NOCASE; null when ICU has no Persian rules.
UCollator* openPersianCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("fa_IR", &status);
    if (U_FAILURE(status))
        return nullptr;
    // Numbers inside names by their value, in any of the three digit sets: "دفتر ۲" before "دفتر ۱۰".
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    return collator;
}

} // namespace

std::vector<std::string> sortKeys(const std::vector<std::string_view>& texts)
{
    std::vector<std::string> keys(texts.size());
    UCollator* collator = openPersianCollator();
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string& key = keys[i];
        if (!collator) {
            // As SQLite's own NOCASE, near enough: the bytes.
            key = texts[i];
            continue;
        }
        UCharIterator text;
        uiter_setUTF8(&text, texts[i].data(), int32_t(texts[i].size()));
        uint32_t state[2] = {0, 0};
        uint8_t part[128];
        for (;;) {
            UErrorCode status = U_ZERO_ERROR;
            const int32_t written = ucol_nextSortKeyPart(collator, &text, state, part, sizeof part, &status);
            if (U_FAILURE(status) || written <= 0)
                break;
            key.append(reinterpret_cast<const char*>(part), size_t(written));
            if (written < int32_t(sizeof part))
                break;
        }
    }
    if (collator)
        ucol_close(collator);
    return keys;
}

void install(sqlite3* db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr);
    sqlite3_create_function(db, "digits", 1, flags, nullptr, digitsFunction, nullptr, nullptr);

    UCollator* collator = openPersianCollator();
    if (!collator)
        return; // ICU without Persian data: SQLite's own NOCASE stays
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, collator, collate,
                                [](void* c) { ucol_close(static_cast<UCollator*>(c)); });
}

} // namespace PersianText
