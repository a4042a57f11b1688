/*
 * Splits a text device into pieces of whole lines for the readers, so that at most about a
 * megabyte plus one line is held at a time. The constructor skips the byte-order mark. next()
 * reads into m_pending until it holds ReadSize bytes or the device ends, then hands out everything
 * up to the last certain line end. It keeps m_line ahead by the lines each piece ends, so every
 * piece carries the number of its first line. bytesRead() subtracts the bytes still waiting in
 * m_pending from the device's position.
 */
#include "exchange/LinePieces.h"

#include <QIODevice>

namespace {

// Read at a time; a piece is about this long, or one line when that is longer.
constexpr qint64 ReadSize = 1 << 20;

} // namespace

LinePieces::LinePieces(QIODevice& device, const TextEncoding& encoding, LineEnds ends)
    : m_device(device), m_encoding(encoding), m_ends(ends),
      m_unit(encoding.kind() == TextEncoding::Kind::Utf16LE || encoding.kind() == TextEncoding::Kind::Utf16BE
                 ? 2
                 : 1)
{
    // Reads the mark and throws it away, so the device must stand at its start; a piece never
    // begins with the mark.
    m_device.read(m_encoding.markSize());
}

std::optional<LinePieces::Piece> LinePieces::next()
{
    for (;;) {
        const qsizetype cut = cutPosition();
        // A piece is cut only once a full read's worth is waiting, or at the end, so that pieces
        // stay large even though every read ends somewhere mid-line.
        if (cut > 0 && (m_pending.size() >= ReadSize || m_device.atEnd())) {
            Piece piece{m_pending.left(cut), m_line};
            m_pending.remove(0, cut);
            m_line += linesIn(piece.bytes);
            return piece;
        }
        // With no line end left to cut at, what remains at the end is given whole as the last
        // piece, even without a final line end.
        if (m_device.atEnd()) {
            if (m_pending.isEmpty())
                return std::nullopt;
            Piece piece{std::exchange(m_pending, {}), m_line};
            m_line += linesIn(piece.bytes);
            return piece;
        }
        const QByteArray read = m_device.read(ReadSize);
        // A read that yields nothing while the device claims more ends the pieces there, rather
        // than looping without progress.
        if (read.isEmpty() && !m_device.atEnd())
            return std::nullopt;
        m_pending += read;
    }
}

qint64 LinePieces::bytesRead() const
{
    return m_device.pos() - m_pending.size();
}

uint LinePieces::unitAt(const QByteArray& bytes, qsizetype i) const
{
    if (m_unit == 1)
        return uchar(bytes[i]);
    const auto first = uchar(bytes[i]);
    const auto second = uchar(bytes[i + 1]);
    return m_encoding.kind() == TextEncoding::Kind::Utf16LE ? first | (second << 8) : (first << 8) | second;
}

qsizetype LinePieces::cutPosition() const
{
    // Works in character units, so in UTF-16LE the bytes 61 00 0D 00 0A 00 are three units, with
    // the LF at unit 2 and a cut at byte 6.
    const qsizetype units = m_pending.size() / m_unit;
    // The last LF; else the last CR with a unit after it that is no LF.
    for (qsizetype u = units - 1; u >= 0; --u)
        if (unitAt(m_pending, u * m_unit) == '\n')
            return (u + 1) * m_unit;
    // A CR in the last unit is passed over, because the next read may bring its LF; any earlier CR
    // is followed by a unit that is no LF, since the first loop found no LF anywhere.
    if (m_ends == LineEnds::AnyOf)
        for (qsizetype u = units - 2; u >= 0; --u)
            if (unitAt(m_pending, u * m_unit) == '\r')
                return (u + 1) * m_unit;
    return 0;
}

int LinePieces::linesIn(const QByteArray& bytes) const
{
    int lines = 0;
    const qsizetype units = bytes.size() / m_unit;
    for (qsizetype u = 0; u < units; ++u) {
        const uint unit = unitAt(bytes, u * m_unit);
        if (unit == '\n')
            ++lines;
        else if (unit == '\r' && m_ends == LineEnds::AnyOf &&
                 (u + 1 == units || unitAt(bytes, (u + 1) * m_unit) != '\n'))
            ++lines;
    }
    return lines;
}
