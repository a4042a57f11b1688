#include "store/ServerText.h"

#include "store/PersianText.h"

#include <map>
#include <set>
#include <string>

namespace ServerText {
namespace {

constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t Yeh = 0x06CC;
constexpr char32_t Waw = 0x0648;
const std::string WawUtf8 = "\u0648";
const std::string YehWawUtf8 = "\u06CC\u0648";

bool isSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDFFF;
}

QString text(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// A character as a regular expression names it: ASCII other than letters and
// digits by its number, so that no character is taken for an operator.
QString regexCharacter(char32_t c)
{
    const bool plain =
        c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (plain)
        return text(c);
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

QString escapedCodePoint(char32_t c)
{
    if (c > 0xFFFF)
        return QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
    return QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
}

// The inside of a bracket expression for a set of code points, runs as ranges,
// every character by its number.
QString bracketContent(const std::set<char32_t>& characters)
{
    QString content;
    for (auto it = characters.begin(); it != characters.end();) {
        const char32_t first = *it;
        char32_t last = first;
        while (++it != characters.end() && *it == last + 1)
            last = *it;
        content += escapedCodePoint(first);
        if (last > first)
            content += (last > first + 1 ? QStringLiteral("-") : QString()) + escapedCodePoint(last);
    }
    return content;
}

// A text as an E'' literal, which reads the same whatever
// standard_conforming_strings says.
QString literal(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("E'") + escaped + QLatin1Char('\'');
}

QString jsonString(const QString& value)
{
    QString json = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            json += QLatin1Char('\\') + c;
        else if (c.unicode() < 0x20)
            json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            json += c;
    }
    return json + QLatin1Char('"');
}

QString jsonObject(const std::map<char32_t, QString>& entries)
{
    QStringList members;
    for (const auto& [key, value] : entries)
        members << jsonString(text(key)) + QLatin1Char(':') + jsonString(value);
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

// What PersianText makes of each character, read from PersianText itself so
// that the server's rules cannot drift from it.
struct Rules
{
    std::set<char32_t> marks;                           // count for nothing on either side
    std::set<char32_t> hamzaOnWaw;                      // count as a yeh before a waw, elsewhere as a waw
    std::map<char32_t, char32_t> folds;                 // character -> what it counts as
    std::map<char32_t, std::set<char32_t>> foldClasses; // what it counts as -> every such character
    std::map<char32_t, char> digits;                    // every digit -> 0 to 9
};

Rules readRules()
{
    Rules rules;
    for (char32_t c = 1; c <= LastCodePoint; ++c) {
        if (isSurrogate(c))
            continue;
        std::string s;
        PersianText::appendUtf8(s, c);
        const char32_t folded = PersianText::fold(c);
        if (folded >= '0' && folded <= '9')
            rules.digits[c] = char(folded);
        if (PersianText::folded(s).empty()) {
            rules.marks.insert(c);
            continue;
        }
        if (folded == Waw && PersianText::folded(s + WawUtf8) == YehWawUtf8)
            rules.hamzaOnWaw.insert(c);
        if (folded != c) {
            rules.folds[c] = folded;
            rules.foldClasses[folded].insert(c);
        }
    }
    for (auto& [folded, characters] : rules.foldClasses) {
        if (PersianText::fold(folded) == folded)
            characters.insert(folded);
    }
    return rules;
}

QString codePointList(const std::set<char32_t>& characters)
{
    QStringList numbers;
    for (const char32_t c : characters)
        numbers << QString::number(uint(c));
    return numbers.join(QStringLiteral(", "));
}

// The function that turns a LIKE pattern (% and _ wildcards, a backslash
// escaping the next character) into a regular expression over the stored text:
//  - a typed character becomes the class of characters that count as it, after
//    any marks the text has there (blanks and half-spaces among them);
//  - _ takes any character that counts, after any marks;
//  - % takes anything.
// Marks typed in the pattern are left out. A ؤ before what counts as a waw
// counts as a yeh, in the pattern and in the text (a lookahead in the class). The pieces match
// only one way each, so the expression finds the same rows as PersianText's
// one-pass match with backtracking to the last %.
// The tables of folds and classes are constants of the expressions that read
// them, parsed once a session; copied into variables they would cost more than
// the rest of a call. The declared cost keeps a prepared statement on plans
// made for its pattern, which work the expression out once, rather than on a
// generic plan that would do it for every row.
QString patternFunction(const QString& schema, const Rules& rules, const QString& create)
{
    const std::set<char32_t>& skipped = rules.marks;
    std::map<char32_t, QString> folds;
    for (const auto& [c, folded] : rules.folds)
        folds[c] = text(folded);
    std::map<char32_t, QString> classes;
    for (const auto& [folded, characters] : rules.foldClasses) {
        QString members;
        for (const char32_t c : characters)
            members += regexCharacter(c);
        classes[folded] = QLatin1Char('[') + members + QLatin1Char(']');
    }
    const QString marks = QLatin1Char('[') + bracketContent(rules.marks) + QStringLiteral("]*");
    const QString anyOne = QStringLiteral("[^") + bracketContent(skipped) + QLatin1Char(']');
    const QString hamzaOnWaw = QLatin1Char('[') + bracketContent(rules.hamzaOnWaw) + QLatin1Char(']');
    const QString beforeWaw = QStringLiteral("(?=") + marks + QLatin1Char('[') +
                              bracketContent(rules.foldClasses.at(Waw)) + QStringLiteral("])");
    std::set<char32_t> plainWaws = rules.foldClasses.at(Waw);
    for (const char32_t c : rules.hamzaOnWaw)
        plainWaws.erase(c);
    classes[Yeh] =
        QStringLiteral("(?:") + classes[Yeh] + QLatin1Char('|') + hamzaOnWaw + beforeWaw + QLatin1Char(')');
    classes[Waw] = QStringLiteral("(?:[") + bracketContent(plainWaws) + QStringLiteral("]|") + hamzaOnWaw +
                   QStringLiteral("(?!") + beforeWaw.mid(3) + QLatin1Char(')');

    return QStringLiteral(
               "%9 FUNCTION %1.persian_like_regex(pattern text) RETURNS text\n"
               "LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE COST 1000 AS $body$\n"
               "DECLARE\n"
               "    marks CONSTANT text := %4;\n"
               "    any_one CONSTANT text := %5;\n"
               "    regex text := '';\n"
               "    starts_with_run boolean := false;\n"
               "    after_run boolean := false;\n"
               "    escaped boolean := false;\n"
               "    c text;\n"
               "    folded text;\n"
               "    piece text;\n"
               "BEGIN\n"
               "    pattern := pg_catalog.regexp_replace(pattern COLLATE pg_catalog.\"C\", %6, %7, "
               "'g');\n"
               "    FOREACH c IN ARRAY pg_catalog.string_to_array(pattern, NULL) LOOP\n"
               "        IF NOT escaped AND c = E'\\\\' THEN\n"
               "            escaped := true;\n"
               "            CONTINUE;\n"
               "        END IF;\n"
               "        IF NOT escaped AND c = '%' THEN\n"
               "            IF NOT after_run THEN\n"
               "                IF regex = '' THEN\n"
               "                    starts_with_run := true;\n"
               "                END IF;\n"
               "                regex := regex || '.*';\n"
               "                after_run := true;\n"
               "            END IF;\n"
               "            CONTINUE;\n"
               "        END IF;\n"
               "        IF NOT escaped AND c = '_' THEN\n"
               "            piece := any_one;\n"
               "        ELSE\n"
               "            escaped := false;\n"
               "            IF pg_catalog.ascii(c) IN (%8) THEN\n"
               "                CONTINUE;\n"
               "            END IF;\n"
               "            folded := coalesce(%2::jsonb ->> c, c);\n"
               "            piece := coalesce(%3::jsonb ->> folded, CASE\n"
               "                WHEN pg_catalog.ascii(folded) < 128 AND folded "
               "OPERATOR(pg_catalog.!~) '^[0-9A-Za-z]$'\n"
               "                THEN E'\\\\u' || "
               "pg_catalog.lpad(pg_catalog.to_hex(pg_catalog.ascii(folded)), "
               "4, '0')\n"
               "                ELSE folded END);\n"
               "        END IF;\n"
               "        -- After %, whatever comes before the piece is taken by the run.\n"
               "        regex := regex || CASE WHEN after_run THEN '' ELSE marks END || piece;\n"
               "        after_run := false;\n"
               "    END LOOP;\n"
               "    IF escaped THEN -- a lone backslash at the end stands for itself\n"
               "        regex := regex || CASE WHEN after_run THEN '' ELSE marks END "
               "|| E'\\\\u005c';\n"
               "        after_run := false;\n"
               "    END IF;\n"
               "    -- A leading or trailing run needs no anchor; a text may end in marks.\n"
               "    IF starts_with_run THEN\n"
               "        regex := pg_catalog.substr(regex, 3);\n"
               "    ELSE\n"
               "        regex := '^' || regex;\n"
               "    END IF;\n"
               "    IF after_run THEN\n"
               "        regex := pg_catalog.left(regex, -2);\n"
               "    ELSE\n"
               "        regex := regex || marks || '$';\n"
               "    END IF;\n"
               "    RETURN regex;\n"
               "END\n"
               "$body$")
        .arg(schema, literal(jsonObject(folds)), literal(jsonObject(classes)), literal(marks),
             literal(anyOne), literal(hamzaOnWaw + beforeWaw), literal(text(Yeh)), codePointList(skipped),
             create);
}

// digits(text): translate() looks each character up in its list, which is slow
// enough to be left out for numbers written with 0 to 9 only. Not STRICT, so
// that the planner puts the expression in the statement (NULL gives NULL all
// the same).
QString digitsFunction(const QString& schema, const Rules& rules, const QString& create)
{
    std::set<char32_t> all;
    std::set<char32_t> others;
    QString from;
    QString to;
    for (const auto& [c, digit] : rules.digits) {
        all.insert(c);
        if (c != char32_t(digit)) {
            others.insert(c);
            from += text(c);
            to += QLatin1Char(digit);
        }
    }
    std::set<char32_t> ascii;
    for (char32_t c = '0'; c <= '9'; ++c)
        ascii.insert(c);
    // Iran's country code becomes the trunk 0: +98 before any digit, or 0098.
    return QStringLiteral(
               "%8 FUNCTION %1.digits(number text) RETURNS text\n"
               "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$\n"
               "SELECT pg_catalog.regexp_replace(CASE WHEN (number COLLATE pg_catalog.\"C\") "
               "OPERATOR(pg_catalog.~) %2\n"
               "THEN pg_catalog.translate(pg_catalog.regexp_replace(number COLLATE pg_catalog.\"C\", "
               "%3, '', 'g'), %4, %5)\n"
               "ELSE pg_catalog.regexp_replace(number COLLATE pg_catalog.\"C\", %6, '', 'g') END,\n"
               "CASE WHEN (number COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.~) %7 "
               "THEN '^98(?=.)' ELSE '^0098(?=.)' END, '0')\n"
               "$body$")
        .arg(schema, literal(QLatin1Char('[') + bracketContent(others) + QLatin1Char(']')),
             literal(QStringLiteral("[^") + bracketContent(all) + QStringLiteral("]+")), literal(from),
             literal(to), literal(QStringLiteral("[^") + bracketContent(ascii) + QStringLiteral("]+")),
             literal(QStringLiteral("^[^") + bracketContent(all) + QStringLiteral("]*[+]")), create);
}

QString quotedName(const QString& name)
{
    QString quoted = name;
    return QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The functions, made with `create` (CREATE, or CREATE OR REPLACE for a store
// whose functions are older).
QStringList functionStatements(const QString& schema, const QString& create)
{
    const Rules rules = readRules();
    return {
        digitsFunction(schema, rules, create),
        patternFunction(schema, rules, create),
        // SQL functions of one expression: the planner puts the expression in
        // the statement and works out the regular expression of a constant
        // pattern there, once. "C" keeps the column's collation out of the
        // regular expression.
        QStringLiteral("%2 FUNCTION %1.persian_like(string text, pattern text) RETURNS boolean\n"
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$\n"
                       "SELECT (string COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.~) "
                       "%1.persian_like_regex(pattern)\n"
                       "$body$")
            .arg(schema, create),
        QStringLiteral("%2 FUNCTION %1.persian_not_like(string text, pattern text) RETURNS boolean\n"
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$\n"
                       "SELECT (string COLLATE pg_catalog.\"C\") OPERATOR(pg_catalog.!~) "
                       "%1.persian_like_regex(pattern)\n"
                       "$body$")
            .arg(schema, create),
    };
}

} // namespace

QStringList statements(const QString& schemaName)
{
    const QString schema = quotedName(schemaName);
    return QStringList{collationStatement(schemaName, QStringLiteral("nocase"))}
           << functionStatements(schema, QStringLiteral("CREATE"))
           << QStringLiteral(
                  "CREATE OPERATOR %1.~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = %1.persian_like, "
                  "NEGATOR = OPERATOR(%1.!~~), RESTRICT = matchingsel, JOIN = matchingjoinsel)")
                  .arg(schema)
           << QStringLiteral(
                  "CREATE OPERATOR %1.!~~ (LEFTARG = text, RIGHTARG = text, FUNCTION = %1.persian_not_like, "
                  "NEGATOR = OPERATOR(%1.~~), RESTRICT = matchingsel, JOIN = matchingjoinsel)")
                  .arg(schema)
           << recordStatements(schemaName);
}

QString collationStatement(const QString& schema, const QString& name)
{
    return QStringLiteral("CREATE COLLATION %1.%2 (provider = icu, locale = 'fa-IR-u-kn-true')")
        .arg(quotedName(schema), quotedName(name));
}

QStringList replaceFunctionStatements(const QString& schema)
{
    return functionStatements(quotedName(schema), QStringLiteral("CREATE OR REPLACE"));
}

QStringList recordStatements(const QString& schemaName)
{
    const QString table = quotedName(schemaName) + QStringLiteral(".textrules");
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version integer NOT NULL)").arg(table),
        QStringLiteral("DELETE FROM %1").arg(table),
        QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table).arg(RulesVersion),
        // Every desk reads which rules the store has, whatever rights its role has.
        QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(table),
    };
}

QString searchPathStatement(const QString& schema)
{
    return QStringLiteral("SET search_path = %1, pg_catalog").arg(quotedName(schema));
}

} // namespace ServerText
