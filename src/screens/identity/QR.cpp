/*
 * Turns text into a QR code image. The text must map one-to-one onto bytes, libqrencode encodes
 * those bytes, and the module grid is drawn one pixel per module inside a white margin.
 * Construction does the encoding, so image() builds a temporary QR, reads its cached picture and
 * stretches it to the requested size.
 */
#include "screens/identity/QR.h"

#include <qrencode.h>

#include <cmath>
#include <memory>

namespace signet {

namespace {

// Lets unique_ptr hand the encoder's result back to QRcode_free on every exit path.
struct QRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

std::optional<QByteArray> latin1Bytes(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return std::nullopt;
    }
    return text.toLatin1();
}

QImage modulesImage(const QRcode& code) {
    // A 21-module code gives a picture 21 + 2×4 = 29 pixels on a side.
    const int side = code.width + 2 * QR::quietZoneModules;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < code.width; ++y) {
        uchar* line = image.scanLine(y + QR::quietZoneModules) + QR::quietZoneModules;
        for (int x = 0; x < code.width; ++x) {
            // The lowest bit of each module's byte says whether it is dark.
            if (code.data[y * code.width + x] & 1)
                line[x] = 0;
        }
    }
    return image;
}

} // namespace

QR::QR(const QByteArray& data) {
    std::unique_ptr<QRcode, QRcodeDeleter> code(
        QRcode_encodeData(static_cast<int>(data.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_L));
    if (code)
        qrcodeImage_ = modulesImage(*code);
}

std::optional<QImage> QR::image(const QString& text, qreal width, qreal height) {
    const std::optional<QByteArray> bytes = latin1Bytes(text);
    if (!bytes)
        return std::nullopt;
    const QR qr(*bytes);
    if (!qr.qrcodeImage())
        return std::nullopt;
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    if (w <= 0 || h <= 0)
        return std::nullopt;
    return qr.qrcodeImage()->scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace signet
