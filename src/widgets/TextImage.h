#pragma once

#include <QImage>
#include <QString>

namespace signet {

// A square, transparent image of side x side points (at the main screen's pixel scale) with the
// text drawn in the system font, centred and scaled so that its larger measured side matches the
// image's. An empty text gives a transparent image; a side of 0 or less a null image.
[[nodiscard]] QImage renderTextImage(const QString& text, qreal side);

} // namespace signet
