#pragma once

// Test symbols: QR codes made with libqrencode, 1D barcodes with ZXing's writer, drawn as photos.

#include <qrencode.h>

#include <QByteArray>
#include <QImage>
#include <QPainter>

#include <memory>
#include <optional>

namespace ocelot::testing {

struct QrSymbol {
    QImage image;
    int version = 0;
};

// Draws modules of `scale` pixels with a quiet zone of four modules.
inline QImage drawModules(const QRcode& code, int scale) {
    const int size = (code.width + 8) * scale;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.width; ++y) {
        for (int x = 0; x < code.width; ++x) {
            if (code.data[y * code.width + x] & 1)
                painter.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
        }
    }
    return image;
}

// One byte-mode segment of the given bytes at the given version (libqrencode raises the version
// when the bytes do not fit: the result says which one it used). Absent when it cannot encode.
inline std::optional<QrSymbol> byteModeSymbol(const QByteArray& bytes, int version, QRecLevel level,
                                              int scale = 4) {
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(version, level), QRinput_free);
    if (!input || QRinput_append(input.get(), QR_MODE_8, static_cast<int>(bytes.size()),
                                 reinterpret_cast<const unsigned char*>(bytes.constData())) != 0)
        return std::nullopt;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(QRcode_encodeInput(input.get()), QRcode_free);
    if (!code)
        return std::nullopt;
    return QrSymbol{drawModules(*code, scale), code->version};
}

// A code of text in the mode libqrencode picks for it (numeric, alphanumeric or byte).
inline QImage textSymbol(const char* text, int scale = 4) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(text, 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    return code ? drawModules(*code, scale) : QImage();
}

// Places the images one under the other on a white photo.
inline QImage photoOf(const QList<QImage>& codes, int gap = 40) {
    int width = 0;
    int height = gap;
    for (const auto& code : codes) {
        width = std::max(width, code.width());
        height += code.height() + gap;
    }
    QImage photo(width + 2 * gap, height, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QPainter painter(&photo);
    int y = gap;
    for (const auto& code : codes) {
        painter.drawImage(gap, y, code);
        y += code.height() + gap;
    }
    return photo;
}

} // namespace ocelot::testing
