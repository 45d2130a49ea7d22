#pragma once

#include <QRectF>

namespace signet {

// The main screen as the screens see it: bounds in points and the pixel scale.
namespace Screen {
[[nodiscard]] QRectF mainBounds();
[[nodiscard]] qreal mainScale();
// A desktop window has no status bar over its content.
[[nodiscard]] qreal statusBarFrameHeight();
} // namespace Screen

} // namespace signet
