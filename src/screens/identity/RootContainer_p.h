#pragma once

#include "app/ZyRootViewController.h"

namespace signet {

// The root container of the window the screen is shown in, else that of the key window.
[[nodiscard]] ZyRootViewController* rootContainerOf(const ViewController& screen);

} // namespace signet
