#pragma once

#include <QByteArray>
#include <QImage>

// A QR code that a phone's camera reads, drawn black on white with the quiet zone
// of four modules around it that readers need.
class QrCode
{
public:
    // The bytes as they are (UTF-8 text stays UTF-8), each module `moduleSize` pixels
    // wide; a null image when the bytes do not fit into a QR code.
    static QImage image(const QByteArray& bytes, int moduleSize);
};
