/*
 * Reads the primary screen's size and device pixel ratio; with no screen, it gives an empty
 * rectangle and a scale of 1.
 */
#include "uikit/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace signet::Screen {

QRectF mainBounds() {
    if (auto* screen = QGuiApplication::primaryScreen())
        return QRectF(QPointF(0, 0), QSizeF(screen->size()));
    return {};
}

qreal mainScale() {
    if (auto* screen = QGuiApplication::primaryScreen())
        return screen->devicePixelRatio();
    return 1.0;
}

qreal statusBarFrameHeight() {
    return 0;
}

} // namespace signet::Screen
