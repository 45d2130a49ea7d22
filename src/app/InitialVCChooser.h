#pragma once

#include "uikit/ViewController.h"

#include <memory>

namespace signet {

class Logger;

// Decides, in one place, which screen comes first: at launch, for a link the system opened, and
// for the screens that start over.
namespace InitialVCChooser {

// The "InitialVCChooser" log category.
const Logger& log();

// A new screen on every call: the found-identity screen on a first launch that finds a stored
// identity (and the first-run preference becomes true), else with an identity the sign-in screen
// (forURL, without a model: the caller supplies it) or the scanner, else the identity-type
// chooser. Main thread only.
[[nodiscard]] std::unique_ptr<ViewController> initialViewController(bool forURL);

// The screen really on top of controller: through navigation (its visible screen), tabs (the
// selected one) and presentations; the controller itself otherwise.
[[nodiscard]] ViewController* topMostViewController(ViewController* controller);

} // namespace InitialVCChooser

} // namespace signet
