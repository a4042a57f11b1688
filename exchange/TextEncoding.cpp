#include "exchange/TextEncoding.h"

#include "exchange/ProblemList.h"
#include "store/UserText.h"

#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>

namespace {

const QByteArray ByteOrderMark = "\xEF\xBB\xBF";

struct ByteFault
{
    int line = 0;
    uint value = 0; // the byte or UTF-16 unit
};

// Counts lines over bytes as CsvSplitter counts them in the text: LF, CRLF or CR.
class LineCounter
{
public:
    explicit LineCounter(int first) : m_line(first) {}
    void step(uint unit, std::optional<uint> next)
    {
        if (unit == '\n' || (unit == '\r' && next != uint('\n')))
            ++m_line;
    }
    int line() const { return m_line; }

private:
    int m_line;
};

bool isControl(uint unit)
{
    return unit < 0x20 && unit != '\t' && unit != '\n' && unit != '\r';
}

// The length of the UTF-8 sequence starting at `i`, or 0 when none starts there.
int utf8SequenceAt(const QByteArray& bytes, qsizetype i)
{
    const auto lead = uchar(bytes[i]);
    if (lead < 0x80)
        return 1;
    int length = 0;
    char32_t code = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, lowest = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto follower = uchar(bytes[i + k]);
        if ((follower & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (follower & 0x3F);
    }
    return code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0 : length;
}

// Whether a byte that continues a UTF-8 sequence could, read as windows-1256, follow
// a letter in Persian text: a letter (پ چ ژ گ ک among them), a joiner, a blank or
// the punctuation that ends a word.
bool followsALetterIn1256(uchar byte)
{
    static const QList<bool> fitting = [] {
        QByteArray continuing;
        for (int value = 0x80; value <= 0xBF; ++value)
            continuing += char(value);
        const QString read = QStringDecoder("windows-1256")(continuing);
        const QString punctuation = QStringLiteral("\u200C\u200D\u060C\u061B\u061F\u00BB\u2026\u201D\u2019");
        QList<bool> fits;
        for (const QChar c : read)
            fits << (c.isLetter() || c.isMark() || c.isSpace() || punctuation.contains(c));
        return fits;
    }();
    return fitting.value(byte - 0x80);
}

// What the bytes are as UTF-8: how many characters take several bytes, how many
// of those windows-1256 could not give, and the first byte on each line that is
// no UTF-8 or no text at all.
struct Utf8Scan
{
    qsizetype multiByte = 0;
    qsizetype onlyUtf8 = 0;
    qsizetype invalid = 0;
    QList<ByteFault> invalidBytes;
    QList<ByteFault> controlBytes;

    explicit Utf8Scan(const QByteArray& bytes, int firstLine = 1)
    {
        LineCounter lines(firstLine);
        for (qsizetype i = 0; i < bytes.size();) {
            const auto byte = uchar(bytes[i]);
            if (isControl(byte) && (controlBytes.isEmpty() || controlBytes.last().line != lines.line()))
                controlBytes << ByteFault{lines.line(), byte};
            const int length = utf8SequenceAt(bytes, i);
            if (length == 0) {
                ++invalid;
                if (invalidBytes.isEmpty() || invalidBytes.last().line != lines.line())
                    invalidBytes << ByteFault{lines.line(), byte};
            }
            multiByte += length > 1 ? 1 : 0;
            for (int k = 1; k < length; ++k) {
                if (!followsALetterIn1256(uchar(bytes[i + k]))) {
                    ++onlyUtf8;
                    break;
                }
            }
            const qsizetype end = i + std::max(length, 1);
            for (; i < end; ++i)
                lines.step(uchar(bytes[i]),
                           i + 1 < bytes.size() ? std::optional<uint>(uchar(bytes[i + 1])) : std::nullopt);
        }
    }
};

// Without a byte-order mark, UTF-16 shows in the NUL bytes of its ASCII
// characters (the header's letters, separators, digits), all on one side.
std::optional<QStringConverter::Encoding> utf16WithoutMark(const QByteArray& bytes)
{
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 1024) & ~qsizetype(1);
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (bytes[i] == 0)
            ++(i % 2 ? oddZeros : evenZeros);
    }
    if (sample == 0)
        return std::nullopt;
    if (oddZeros * 4 >= sample / 2 && evenZeros == 0)
        return QStringConverter::Utf16LE;
    if (evenZeros * 4 >= sample / 2 && oddZeros == 0)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The lines holding a UTF-16 unit that is half a character or no text.
QList<ByteFault> utf16Faults(const QByteArray& bytes, bool littleEndian, int firstLine)
{
    const auto unitAt = [&](qsizetype i) -> uint {
        const auto first = uchar(bytes[i]);
        const auto second = uchar(bytes[i + 1]);
        return littleEndian ? first | (second << 8) : (first << 8) | second;
    };
    QList<ByteFault> faults;
    LineCounter lines(firstLine);
    const qsizetype units = bytes.size() / 2;
    for (qsizetype u = 0; u < units; ++u) {
        const uint unit = unitAt(2 * u);
        const std::optional<uint> next =
            u + 1 < units ? std::optional<uint>(unitAt(2 * u + 2)) : std::nullopt;
        bool broken = isControl(unit);
        if (QChar::isHighSurrogate(unit)) {
            broken = !next || !QChar::isLowSurrogate(*next);
            u += broken ? 0 : 1;
        } else if (QChar::isLowSurrogate(unit)) {
            broken = true;
        }
        if (broken && (faults.isEmpty() || faults.last().line != lines.line()))
            faults << ByteFault{lines.line(), unit};
        lines.step(unit, next);
    }
    if (bytes.size() % 2 && (faults.isEmpty() || faults.last().line != lines.line()))
        faults << ByteFault{lines.line(), uchar(bytes.back())};
    return faults;
}

void reportFaults(const QList<ByteFault>& faults, const QString& reason, ProblemList& problems)
{
    for (const ByteFault& fault : faults)
        problems.add(ProblemList::atLine(
            fault.line, QStringLiteral("%1 (%2).")
                            .arg(reason, UserText::leftToRightPart(QStringLiteral("0x%1").arg(
                                             fault.value, 2, 16, QLatin1Char('0'))))));
}

// A stray byte in text that is otherwise UTF-8 is a fault, not a sign of windows-1256;
// so are any number of them beside a character that windows-1256 text would not hold
// but damaged UTF-8 does.
bool isUtf8(const Utf8Scan& scan, bool marked)
{
    return marked || scan.invalid == 0 || scan.multiByte > scan.invalid || scan.onlyUtf8 > 0;
}

// UTF-16 shown by its mark or by the NUL bytes of its ASCII characters.
std::optional<std::pair<TextEncoding::Kind, qsizetype>> utf16Of(const QByteArray& bytes)
{
    using Kind = TextEncoding::Kind;
    if (bytes.startsWith("\xFF\xFE"))
        return std::pair{Kind::Utf16LE, qsizetype(2)};
    if (bytes.startsWith("\xFE\xFF"))
        return std::pair{Kind::Utf16BE, qsizetype(2)};
    if (const auto encoding = utf16WithoutMark(bytes))
        return std::pair{*encoding == QStringConverter::Utf16LE ? Kind::Utf16LE : Kind::Utf16BE,
                         qsizetype(0)};
    return std::nullopt;
}

// UTF-16 shows in the first bytes, by its mark or by the NUL bytes of its ASCII characters.
constexpr qsizetype Utf16Sample = 1024;
// How much text beyond its first byte that is not ASCII tells UTF-8 from windows-1256.
constexpr qsizetype EncodingSample = 1 << 20;

// The bytes that tell UTF-8 from windows-1256: ASCII reads the same in both, so
// the file is passed over up to its first byte that is not ASCII, and a bounded
// stretch from there is the sample, up to its last whole line. The device is
// back at its start after.
QByteArray sampleBeyondAscii(QIODevice& device)
{
    constexpr qsizetype Step = 1 << 16;
    QByteArray sample;
    while (!device.atEnd()) {
        const QByteArray bytes = device.read(Step);
        const auto beyond = std::find_if(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
        if (beyond == bytes.end())
            continue;
        sample = bytes.mid(beyond - bytes.begin());
        sample += device.read(EncodingSample - sample.size());
        if (!device.atEnd() && sample.lastIndexOf('\n') > 0)
            sample.truncate(sample.lastIndexOf('\n') + 1);
        break;
    }
    device.seek(0);
    return sample;
}

} // namespace

TextEncoding TextEncoding::of(QIODevice& device)
{
    const QByteArray start = device.peek(Utf16Sample);
    if (const auto utf16 = utf16Of(start))
        return TextEncoding(utf16->first, utf16->second);
    if (start.startsWith(ByteOrderMark))
        return TextEncoding(Kind::Utf8, ByteOrderMark.size());
    return TextEncoding(isUtf8(Utf8Scan(sampleBeyondAscii(device)), false) ? Kind::Utf8 : Kind::Windows1256,
                        0);
}

TextEncoding TextEncoding::utf8Of(QIODevice& device)
{
    return TextEncoding(Kind::Utf8,
                        device.peek(ByteOrderMark.size()) == ByteOrderMark ? ByteOrderMark.size() : 0);
}

QString TextEncoding::name() const
{
    switch (m_kind) {
    case Kind::Utf16LE:
        return QStringLiteral("UTF-16LE");
    case Kind::Utf16BE:
        return QStringLiteral("UTF-16BE");
    case Kind::Windows1256:
        return QStringLiteral("windows-1256");
    case Kind::Utf8:
        break;
    }
    return m_markSize > 0 ? QStringLiteral("UTF-8 with BOM") : QStringLiteral("UTF-8");
}

std::optional<QString> TextEncoding::decode(const QByteArray& piece, int firstLine,
                                            ProblemList& problems) const
{
    const qsizetype problemsBefore = problems.count();
    if (m_kind == Kind::Utf16LE || m_kind == Kind::Utf16BE) {
        const bool little = m_kind == Kind::Utf16LE;
        reportFaults(
            utf16Faults(piece, little, firstLine),
            UserText::pick(
                QStringLiteral("a broken character or one that is no text"),
                QStringLiteral("نویسه‌ای شکسته یا نویسه‌ای که متن نیست")),
            problems);
        if (problems.count() > problemsBefore)
            return std::nullopt;
        return QStringDecoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                              QStringDecoder::Flag::ConvertInitialBom)(piece);
    }
    const Utf8Scan scan(piece, firstLine);
    const bool utf8 = m_kind == Kind::Utf8;
    if (utf8)
        reportFaults(scan.invalidBytes,
                     UserText::pick(QStringLiteral("a byte that is not UTF-8, as the rest of the file is"),
                                    QStringLiteral("بایتی که برخلاف باقی پرونده %1 نیست")
                                        .arg(UserText::leftToRightPart(QStringLiteral("UTF-8")))),
                     problems);
    reportFaults(scan.controlBytes,
                 UserText::pick(QStringLiteral("a control byte that is no text in any encoding"),
                                QStringLiteral("بایت کنترلی که در هیچ کدگذاری متن نیست")),
                 problems);
    if (problems.count() > problemsBefore)
        return std::nullopt;
    if (utf8)
        return QString::fromUtf8(piece);
    return withPersianYeh(QStringDecoder("windows-1256")(piece));
}

QByteArray TextEncoding::asUtf8(const QByteArray& piece) const
{
    if (m_kind == Kind::Utf16LE || m_kind == Kind::Utf16BE)
        return QString(QStringDecoder(m_kind == Kind::Utf16LE ? QStringConverter::Utf16LE
                                                              : QStringConverter::Utf16BE,
                                      QStringDecoder::Flag::ConvertInitialBom)(piece))
            .toUtf8();
    return piece;
}

QString TextEncoding::withPersianYeh(QString text)
{
    return text.replace(QChar(0x064A), QChar(0x06CC));
}

bool TextEncoding::isWindows1256(const QString& charset)
{
    static const QStringList names{QStringLiteral("windows-1256"), QStringLiteral("cp1256"),
                                   QStringLiteral("x-cp1256")};
    return names.contains(charset.trimmed(), Qt::CaseInsensitive);
}
