#pragma once

#include "scanner/BarcodeObservation_p.h"

#include <vector>

class QImage;

namespace ocelot {

// Finds the QR codes in an image; no other format is looked for. Throws std::exception when the
// detector fails.
class BarcodeDetector {
public:
    [[nodiscard]] static std::vector<BarcodeObservation> detect(const QImage& image);
};

} // namespace ocelot
