/*
 * Ranks camera sizes by area; an invalid size counts as area 0 and is never chosen, so an empty or
 * all-invalid list yields nothing.
 */
#include "scanner/StillPhotoFormat_p.h"

namespace ocelot {

namespace {

qint64 area(const QSize& size) {
    // Widening to 64 bits before multiplying keeps large frame sizes from overflowing int.
    return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

} // namespace

std::optional<std::size_t> largestStillFormat(const std::vector<CameraFormatOffer>& offers) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const CameraFormatOffer& offer = offers[i];
        if (area(offer.resolution) == 0)
            continue;
        if (!best) {
            best = i;
            continue;
        }
        const CameraFormatOffer& chosen = offers[*best];
        const qint64 offered = area(offer.resolution);
        const qint64 current = area(chosen.resolution);
        // Of two 1920x1080 formats at 30 and 60 frames per second, the 60 wins; a 4032x3024 format
        // beats both whatever its rate; otherwise the earlier stays.
        if (offered > current || (offered == current && offer.maxFrameRate > chosen.maxFrameRate))
            best = i;
    }
    return best;
}

std::optional<QSize> largestResolution(const QList<QSize>& resolutions) {
    std::optional<QSize> best;
    for (const QSize& size : resolutions)
        if (area(size) > 0 && (!best || area(size) > area(*best)))
            best = size;
    return best;
}

} // namespace ocelot
