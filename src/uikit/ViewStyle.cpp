/*
 * Sets and reads a widget's background colour through its palette's Window role and its autofill
 * flag, and converts font sizes between one unit and a font's pixel or point size. Fractional
 * sizes become points using the primary screen's logical DPI, and fontSize reverses that
 * conversion.
 */
#include "uikit/ViewStyle.h"

#include <cmath>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace signet {

namespace {

qreal logicalDpi() {
    if (auto* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    return 96.0;
}

} // namespace

void setBackgroundColor(QWidget& view, const QColor& color) {
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, color);
    view.setPalette(palette);
    view.setAutoFillBackground(true);
}

QColor backgroundColor(const QWidget& view) {
    // Without autofill the palette colour is never painted, so a fully transparent colour is
    // reported instead.
    if (!view.autoFillBackground())
        return QColor(0, 0, 0, 0);
    return view.palette().color(QPalette::Window);
}

QFont fontWithSize(const QFont& font, qreal size) {
    QFont result(font);
    if (size <= 0)
        return result;
    // Example: 14 becomes pixel size 14, while 13.5 at 96 dpi becomes 13.5 × 72 / 96 = 10.125
    // points.
    if (std::floor(size) == size)
        result.setPixelSize(static_cast<int>(size));
    else
        result.setPointSizeF(size * 72.0 / logicalDpi());
    return result;
}

qreal fontSize(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

} // namespace signet
