#pragma once

#include <memory>

class QWidget;

namespace signet {

class NavigationController;
class ViewController;

// What a screen needs of the window's root container, which the shell provides: replacing the
// whole screen, and knowing which navigation controller is shown now.
class RootContainer {
public:
    virtual ~RootContainer() = default;

    // Wraps screen in a fresh navigation controller that replaces the shown one, without
    // animation; safe from inside a handler of the old screen.
    virtual bool transition(std::unique_ptr<ViewController> screen) = 0;
    [[nodiscard]] virtual NavigationController* current() const = 0;
};

// The root container of the window view is shown in, else that of the key window; nullptr when
// neither window shows one.
[[nodiscard]] RootContainer* rootContainerFor(const QWidget* view);

} // namespace signet
