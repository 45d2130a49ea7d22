#pragma once

#include <QColor>

namespace signet {

// Relative luminance of an sRGB colour, as the accessibility guidelines define it.
double relativeLuminance(const QColor& color);

// White where white reaches minimumContrast against the background, else black.
QColor whiteOrBlackOn(const QColor& background, double minimumContrast);

} // namespace signet
