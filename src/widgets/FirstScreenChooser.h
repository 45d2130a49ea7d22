#pragma once

#include <memory>

namespace signet {

class ViewController;

// What a screen needs of the shell's first-screen choice: a new first screen when it starts over
// or opens a link, and the screen really on top, to present something over it. The shell
// registers its chooser in the service container.
class FirstScreenChooser {
public:
    virtual ~FirstScreenChooser() = default;

    // The process-wide chooser, as registered in the container (the shell's in the application).
    [[nodiscard]] static FirstScreenChooser& shared();

    // A new screen on every call; forURL asks for the sign-in screen (without a model) when an
    // identity exists. Main thread only.
    [[nodiscard]] virtual std::unique_ptr<ViewController> initialViewController(bool forURL) = 0;
    [[nodiscard]] virtual ViewController* topMostViewController(ViewController* controller) = 0;
};

} // namespace signet
