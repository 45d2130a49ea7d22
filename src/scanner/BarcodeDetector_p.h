#pragma once

#include "scanner/BarcodeObservation_p.h"

#include <vector>

class QImage;

namespace ocelot {

// Finds the barcodes of every format in an image. Throws std::exception when the detector fails.
class BarcodeDetector {
public:
    [[nodiscard]] static std::vector<BarcodeObservation> detect(const QImage& image);
};

} // namespace ocelot
