#pragma once

#include <optional>
#include <QByteArray>
#include <QImage>
#include <QString>

namespace signet {

// A QR code picture of a requested size. The code is made from bytes in 8-bit mode at the lowest
// error-correction level, with the standard quiet zone of four modules around it.
class QR {
public:
    static inline constexpr int quietZoneModules = 4;

    explicit QR(const QByteArray& data);

    // One pixel per module, quiet zone included; absent when no code holds the bytes.
    [[nodiscard]] const std::optional<QImage>& qrcodeImage() const { return qrcodeImage_; }

    // Each character of text stands for one byte (ISO Latin-1), so arbitrary bytes pass through
    // unchanged; a character above U+00FF gives no image. The code is stretched to exactly width by
    // height, without smoothing, so its modules stay sharp.
    [[nodiscard]] static std::optional<QImage> image(const QString& text, qreal width, qreal height);

private:
    std::optional<QImage> qrcodeImage_;
};

} // namespace signet
