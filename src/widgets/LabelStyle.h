/*
 * Pairs the font and text colour to apply to a label.
 */
#pragma once

#include <QColor>
#include <QFont>

namespace signet {

struct LabelStyle {
    QFont font;
    QColor textColor;
};

} // namespace signet
