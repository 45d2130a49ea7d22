#pragma once

#include <QList>
#include <QSize>

#include <cstddef>
#include <optional>
#include <vector>

namespace ocelot {

// What one of a camera's formats offers, as far as choosing where its photos come from goes.
struct CameraFormatOffer {
    QSize resolution;
    float maxFrameRate = 0;
};

// The format with the largest frames, so that a dense code is photographed with as many pixels as
// the camera has; of equal sizes the faster one, for a smoother preview. Nothing for no formats.
[[nodiscard]] std::optional<std::size_t> largestStillFormat(const std::vector<CameraFormatOffer>& offers);

// The largest resolution by area, of equal areas the first; nothing for an empty list.
[[nodiscard]] std::optional<QSize> largestResolution(const QList<QSize>& resolutions);

} // namespace ocelot
