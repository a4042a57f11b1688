/*
 * Joins physical lines into content lines as they arrive. take splits its bytes at each line end
 * and passes every line, with its number, to takePhysical. takePhysical holds one pending content
 * line, extends it while the next line continues it, and otherwise hands it to the callback and
 * starts a new one. finish must follow the last take, or the last content line is never handed on.
 */
#include "exchange/VCardUnfolding.h"

#include <QRegularExpression>

namespace {

// The parameters of a content line, upper-cased, read from its bytes before the colon.
QByteArrayList headerWords(const QByteArray& line)
{
    // A line with no unquoted colon gives one empty word, so it never counts as quoted-printable
    // or base64.
    const qsizetype colon = VCardLine::unquotedColon(line);
    return (colon < 0 ? QByteArray() : line.left(colon)).toUpper().split(';');
}

bool isQuotedPrintable(const QByteArray& line)
{
    const QByteArrayList words = headerWords(line);
    return words.contains("QUOTED-PRINTABLE") || words.contains("ENCODING=QUOTED-PRINTABLE");
}

bool isBase64(const QByteArray& line)
{
    const QByteArrayList words = headerWords(line);
    return words.contains("BASE64") || words.contains("ENCODING=BASE64") || words.contains("ENCODING=B");
}

// vCard 2.1 writers break long base64 values without indenting the lines that follow.
bool isBase64Continuation(const QByteArray& line)
{
    static const QRegularExpression base64(QStringLiteral("^[A-Za-z0-9+/=]+$"));
    return base64.match(QLatin1String(line)).hasMatch();
}

} // namespace

VCardUnfolding::VCardUnfolding(std::function<void(const VCardLine&)> lineDone)
    : m_lineDone(std::move(lineDone))
{
}

void VCardUnfolding::take(const QByteArray& bytes, int firstLine)
{
    // Split at CRLF, LF or a lone CR, counting each as one line end.
    int number = firstLine;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        takePhysical(number++, bytes.mid(start, i - start));
        // A CR followed by LF is one line end: the LF is skipped so that it does not make an empty
        // line.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        takePhysical(number, bytes.mid(start));
}

void VCardUnfolding::finish()
{
    if (m_pending)
        m_lineDone(*std::exchange(m_pending, std::nullopt));
}

void VCardUnfolding::takePhysical(int number, const QByteArray& line)
{
    if (m_pending) {
        VCardLine& last = *m_pending;
        // The soft break is tested first: its '=' is dropped and the next line is joined whole,
        // leading blanks included.
        if (last.bytes.endsWith('=') && isQuotedPrintable(last.bytes)) {
            last.bytes.chop(1);
            last.bytes += line;
        } else if (line.startsWith(' ') || line.startsWith('\t')) {
            last.bytes += line.mid(1);
        } else if (isBase64(last.bytes) && isBase64Continuation(line)) {
            last.bytes += line;
        } else {
            // Once it is handed on, m_pending is empty, so the test below fails and this line
            // starts the next content line.
            m_lineDone(*std::exchange(m_pending, std::nullopt));
        }
        if (m_pending) {
            // physical keeps every raw line the content line was joined from.
            last.physical += line;
            return;
        }
    }
    m_pending = VCardLine{number, line, {line}};
}
