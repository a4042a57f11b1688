#pragma once

#include "exchange/TextEncoding.h"

#include <QByteArray>
#include <optional>

class QIODevice;

// A text file read a piece at a time, each piece a run of whole lines, so that
// a reader holds a megabyte or so of it and never the whole file: the bytes
// after its byte-order mark, cut only after a line end (a UTF-16 one in
// UTF-16), with the number of the piece's first line.
class LinePieces
{
public:
    // Whether a CR alone ends a line, as in CSV and vCard, or only LF does, as in LDIF.
    enum class LineEnds
    {
        AnyOf,
        LineFeed
    };

    struct Piece
    {
        QByteArray bytes;
        int firstLine = 1;
    };

    // Reads `device`, open at its start, in `encoding`.
    LinePieces(QIODevice& device, const TextEncoding& encoding, LineEnds ends);

    // The next piece, or none after the last. A line longer than a piece is given whole.
    std::optional<Piece> next();

    const TextEncoding& encoding() const { return m_encoding; }
    // How far the reading is, in bytes of the device, for a progress estimate.
    qint64 bytesRead() const;

private:
    // Where a piece of m_pending may end: just after its last line end whose
    // end is certain (a CR is not followed by LF); 0 when there is none.
    qsizetype cutPosition() const;
    // The lines a piece ends, counted as the readers count them.
    int linesIn(const QByteArray& bytes) const;
    uint unitAt(const QByteArray& bytes, qsizetype i) const;

    QIODevice& m_device;
    TextEncoding m_encoding;
    LineEnds m_ends;
    qsizetype m_unit; // bytes a character unit takes: 2 in UTF-16
    QByteArray m_pending;
    int m_line = 1;
};
