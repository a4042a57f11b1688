#include "widgets/QrCode.h"

#include <QPainter>
#include <memory>

#include <qrencode.h>

namespace {
constexpr int QuietZoneModules = 4;
}

QImage QrCode::image(const QByteArray& bytes, int moduleSize)
{
    // Version 0: the smallest code that holds the bytes. Level M still reads with a
    // seventh of the code smudged or glared on a screen.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    const int side = (modules + 2 * QuietZoneModules) * moduleSize;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // The lowest bit of each module tells dark from light.
            if (code->data[y * modules + x] & 1)
                painter.fillRect((x + QuietZoneModules) * moduleSize, (y + QuietZoneModules) * moduleSize,
                                 moduleSize, moduleSize, Qt::black);
        }
    }
    return picture;
}
