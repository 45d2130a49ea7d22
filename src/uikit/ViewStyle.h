#pragma once

#include <QColor>

class QFont;
class QWidget;

namespace signet {

// A view's background colour: the widget fills itself with it (palette role Window).
void setBackgroundColor(QWidget& view, const QColor& color);
[[nodiscard]] QColor backgroundColor(const QWidget& view);

// Font sizes are points of the screens' own coordinate space, drawn one pixel per point. Whole
// sizes use QFont::setPixelSize; fractional ones go through the point size, since pixel sizes are
// integers.
[[nodiscard]] QFont fontWithSize(const QFont& font, qreal size);
[[nodiscard]] qreal fontSize(const QFont& font);

} // namespace signet
