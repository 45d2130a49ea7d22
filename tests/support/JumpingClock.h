#pragma once

#include "identity/EnScrypt.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace signet::testing {

// A clock on which every reading is one step after the one before, so a timed stretching shorter
// than the step stops after its first iteration. It may be read from the stretching thread.
inline EnScrypt::Clock jumpingClock(std::chrono::seconds step = std::chrono::seconds(10)) {
    auto ticks = std::make_shared<std::atomic<int>>(0);
    return [ticks, step] {
        return std::chrono::steady_clock::time_point(step * ticks->fetch_add(1));
    };
}

} // namespace signet::testing
