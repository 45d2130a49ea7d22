/*
 * Shared by a screen's references; a null screen, read under the mutex, means gone.
 */
#pragma once

#include "uikit/ScreenReference.h"

#include <mutex>

namespace signet {

struct ScreenReference::Liveness {
    std::mutex mutex;
    ViewController* screen = nullptr;
};

} // namespace signet
