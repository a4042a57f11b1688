/*
 * Takes one unfolded content line apart and turns text to and from vCard's escaped, folded form.
 * Each accessor finds the first colon outside double quotes and splits what precedes it at
 * unquoted semicolons, so a quoted parameter holding either character stays whole. Unfolding feeds
 * the whole buffer to VCardUnfolding in one call and collects each line it hands back.
 */
#include "exchange/VCardLine.h"

#include "exchange/VCardUnfolding.h"

namespace {

constexpr int MaxLineOctets = 75;
const QByteArray LineEnd = "\r\n";

} // namespace

QString VCardLine::group() const
{
    const qsizetype colon = unquotedColon(bytes);
    const QString name =
        splitUnquoted(QString::fromUtf8(colon < 0 ? bytes : bytes.left(colon)), u';').constFirst().trimmed();
    // With no dot, lastIndexOf gives -1, clamped to 0, so the group is empty: "item1.TEL" gives
    // "item1", "TEL" gives "".
    return name.left(std::max<qsizetype>(name.lastIndexOf(u'.'), 0));
}

QString VCardLine::name() const
{
    const qsizetype colon = unquotedColon(bytes);
    const QString name =
        splitUnquoted(QString::fromUtf8(colon < 0 ? bytes : bytes.left(colon)), u';').constFirst().trimmed();
    // With no dot, -1 + 1 starts at 0 and the whole name is kept: "item1.tel" and "tel" both give
    // "TEL".
    return name.mid(name.lastIndexOf(u'.') + 1).toUpper();
}

QStringList VCardLine::header() const
{
    const qsizetype colon = unquotedColon(bytes);
    QStringList header = splitUnquoted(QString::fromUtf8(colon < 0 ? bytes : bytes.left(colon)), u';');
    header.removeFirst();
    return header;
}

QByteArray VCardLine::value() const
{
    const qsizetype colon = unquotedColon(bytes);
    return colon < 0 ? QByteArray() : bytes.mid(colon + 1);
}

QList<VCardLine> VCardLine::unfolded(const QByteArray& bytes)
{
    QList<VCardLine> lines;
    VCardUnfolding unfolding([&lines](const VCardLine& line) { lines << line; });
    unfolding.take(bytes, 1);
    unfolding.finish();
    return lines;
}

QByteArray VCardLine::folded(const QByteArray& line)
{
    QByteArray result;
    qsizetype start = 0;
    qsizetype limit = MaxLineOctets;
    while (line.size() - start > limit) {
        qsizetype cut = start + limit;
        // Steps back over UTF-8 continuation bytes (10xxxxxx), so the cut falls on the first byte
        // of a sequence, which then begins the next piece.
        while ((uchar(line[cut]) & 0xC0) == 0x80)
            --cut;
        result += line.mid(start, cut - start) + LineEnd + ' ';
        start = cut;
        // After the first piece, 74 octets plus the leading space make 75: a 200-octet line gives
        // pieces of 75, 74 and 51 octets.
        limit = MaxLineOctets - 1;
    }
    return result + line.mid(start) + LineEnd;
}

VCardLine::Parameters VCardLine::parameters(const QStringList& header, const QString& defaultCharset)
{
    Parameters result{{}, {}, defaultCharset};
    for (const QString& parameter : header) {
        const qsizetype equals = parameter.indexOf(u'=');
        const QString key = equals < 0 ? QString() : parameter.left(equals).trimmed().toUpper();
        const QString setting = parameter.mid(equals + 1).trimmed().remove(u'"');
        // A parameter without '=' is a vCard 2.1 bare word: an encoding name sets the encoding,
        // anything else is a type, so "TEL;HOME;VOICE" gives types HOME and VOICE.
        if (equals < 0 && (setting.toUpper() == u"QUOTED-PRINTABLE" || setting.toUpper() == u"BASE64"))
            result.encoding = setting.toUpper();
        else if (equals < 0 || key == u"TYPE")
            for (const QString& type : setting.split(u','))
                result.types << type.trimmed().toUpper();
        else if (key == u"ENCODING")
            result.encoding = setting.toUpper();
        else if (key == u"CHARSET")
            result.charset = setting;
    }
    return result;
}

QString VCardLine::escaped(QString text)
{
    // CRLF is handled first so that it becomes one LF, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // "a;b", LF, "c" becomes "a\;b\nc", the LF written as the two characters backslash and n.
        if (c == u'\\' || c == u';' || c == u',')
            result += QLatin1Char('\\') + c;
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else
            result += c;
    }
    return result;
}

QString VCardLine::unescaped(const QString& text, bool version21)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash at the very end is kept as text. Otherwise "\n" and "\N" become LF, and any
        // other escaped character stands for itself, so "\," gives ",".
        if (text[i] != u'\\' || i + 1 == text.size() || (version21 && text[i + 1] != u';')) {
            result += text[i];
            continue;
        }
        const QChar next = text[++i];
        result += (next == u'n' || next == u'N') ? QChar(u'\n') : next;
    }
    return result;
}

QStringList VCardLine::splitEscaped(const QString& text, QChar separator)
{
    QStringList parts{QString()};
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escaped pair is copied whole, so a separator right after a backslash does not split.
        // Empty text gives one empty part.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            parts.last() += text[i];
            parts.last() += text[++i];
        } else if (text[i] == separator) {
            parts << QString();
        } else {
            parts.last() += text[i];
        }
    }
    return parts;
}

QStringList VCardLine::splitUnquoted(const QString& text, QChar separator)
{
    QStringList parts{QString()};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == separator && !quoted)
            parts << QString();
        else
            parts.last() += c;
    }
    return parts;
}

qsizetype VCardLine::unquotedColon(const QByteArray& line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

QByteArray VCardLine::quotedPrintableDecoded(const QByteArray& text)
{
    QByteArray result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        // An '=' followed by two hex digits becomes one octet, so "=41" gives 'A'. An '=' with
        // fewer than two characters after it is copied as it stands.
        const int octet = text[i] == '=' ? text.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (ok && i + 2 < text.size()) {
            result += char(octet);
            i += 2;
        } else {
            result += text[i];
        }
    }
    return result;
}
