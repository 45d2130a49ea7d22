/*
 * Computes sRGB relative luminance and picks white or black text from the resulting contrast
 * ratio.
 */
#include "uikit/Contrast.h"

#include <cmath>

namespace signet {

double relativeLuminance(const QColor& color) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

QColor whiteOrBlackOn(const QColor& background, double minimumContrast) {
    // White's luminance is 1, so its contrast is (1 + 0.05) / (L + 0.05); a background with L 0.2
    // gives 4.2.
    const double whiteContrast = 1.05 / (relativeLuminance(background) + 0.05);
    return whiteContrast >= minimumContrast ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace signet
