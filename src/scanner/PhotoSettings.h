#pragma once

namespace ocelot {

enum class FlashMode { Off, On, Auto };

// How one still photo is taken.
struct PhotoSettings {
    bool autoStillImageStabilization = true;
    bool highResolutionPhoto = true;
    FlashMode flashMode = FlashMode::Off;
};

} // namespace ocelot
