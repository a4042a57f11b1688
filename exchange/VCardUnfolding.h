#pragma once

#include "exchange/VCardLine.h"

#include <functional>
#include <optional>

// Joins a card's physical lines into its content lines as they come, a piece
// of whole lines at a time: folded lines, quoted-printable soft line breaks and
// vCard 2.1's unindented base64. A content line is handed on once the line
// after it shows that it is complete.
class VCardUnfolding
{
public:
    explicit VCardUnfolding(std::function<void(const VCardLine&)> lineDone);

    // Whole lines (any line ends), the first of them on line `firstLine`; the
    // last piece may end without a line end.
    void take(const QByteArray& bytes, int firstLine);
    // The end of the text: hands on the last content line.
    void finish();

private:
    void takePhysical(int number, const QByteArray& line);

    std::function<void(const VCardLine&)> m_lineDone;
    std::optional<VCardLine> m_pending;
};
