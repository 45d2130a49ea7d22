/*
 * Collects a navigation bar's font, translucency (on by default), tint colours and shadow image.
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>

namespace signet {

struct NavigationBarStyle {
    QFont font;
    bool isTranslucent = true;
    QColor tintColor;
    QColor barTintColor;
    QImage shadowImage;
};

} // namespace signet
