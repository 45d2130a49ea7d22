/*
 * Finds the RootContainer for a widget through its window's root view controller.
 */
#include "widgets/RootContainer.h"

#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace signet {

namespace {

RootContainer* ofKeyWindow() {
    Window* window = Window::keyWindow();
    return window ? dynamic_cast<RootContainer*>(window->rootViewController()) : nullptr;
}

} // namespace

RootContainer* rootContainerFor(const QWidget* view) {
    if (view)
        if (auto* root = dynamic_cast<RootContainer*>(Window::rootViewControllerFor(view)))
            return root;
    // Reached when view is null or when its window's root is not a RootContainer.
    return ofKeyWindow();
}

} // namespace signet
