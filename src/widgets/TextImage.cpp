/*
 * Renders text into a square transparent image in two passes. A trial measurement at half the side
 * gives the text's larger extent, then the font is scaled so that extent matches the side, and the
 * text is drawn centred.
 */
#include "widgets/TextImage.h"

#include "uikit/Screen.h"
#include "uikit/ViewStyle.h"

#include <cmath>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace signet {

namespace {
constexpr qreal kMeasureBound = 2048;
}

QImage renderTextImage(const QString& text, qreal side) {
    // This also rejects NaN, which fails every comparison.
    if (!(side > 0))
        return {};
    const qreal scale = Screen::mainScale();
    // Rounded up, so side 100.3 at scale 2 gives a 201-pixel square.
    const int pixels = static_cast<int>(std::ceil(side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A null image, as when the pixels cannot be allocated, is returned as empty.
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (text.isEmpty())
        return image;

    const QFont system = QGuiApplication::font();
    const qreal base = 0.5 * side;
    const QSizeF first = QFontMetricsF(fontWithSize(system, base))
                             .boundingRect(QRectF(0, 0, kMeasureBound, kMeasureBound),
                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
                             .size();
    const qreal larger = qMax(first.width(), first.height());
    if (!(larger > 0))
        return image;
    // For example, side 100 with a trial measurement of 200 x 40 at size 50 gives 100 / 200 * 50 =
    // 25.
    const QFont font = fontWithSize(system, side / larger * base);
    const QSizeF final =
        QFontMetricsF(font)
            .boundingRect(QRectF(0, 0, side, side), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
            .size();

    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRectF target((side - final.width()) / 2, (side - final.height()) / 2, final.width(),
                        final.height());
    // Keeps wrapped text that overflows inside the image.
    painter.setClipRect(QRectF(0, 0, side, side));
    painter.drawText(target, Qt::AlignCenter | Qt::TextWordWrap, text);
    return image;
}

} // namespace signet
