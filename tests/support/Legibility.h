#pragma once

// Checks on what a screen actually draws: the contrast of text with what lies behind it, and the
// size of what a user has to hit.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace signet::testing {

// The accessibility guidelines' relative luminance of an sRGB colour.
inline double relativeLuminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// 1 for equal colours, 21 for black on white; text wants at least 4.5.
inline double contrastRatio(const QColor& a, const QColor& b) {
    const double lighter = std::max(relativeLuminance(a), relativeLuminance(b));
    const double darker = std::min(relativeLuminance(a), relativeLuminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// Where the widget lies in one of its ancestors, in that ancestor's coordinates.
inline QRect frameIn(const QWidget& widget, const QWidget& ancestor) {
    return QRect(widget.mapTo(&ancestor, QPoint(0, 0)), widget.size());
}

// The widget's area of its window as drawn, with everything behind and over it.
inline QImage drawnArea(const QWidget& widget) {
    QWidget* window = widget.window();
    return window->grab(frameIn(widget, *window)).toImage();
}

// The contrast of the text drawn in the widget's area: the commonest colour there stands for the
// background, the colour farthest from it for the text's core. 1 when nothing is drawn on it.
inline double drawnContrast(const QWidget& widget) {
    const QImage image = drawnArea(widget).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    if (counts.isEmpty())
        return 1;
    QRgb background = counts.begin().key();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    double best = 1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        best = std::max(best, contrastRatio(QColor(background), QColor(it.key())));
    return best;
}

} // namespace signet::testing
