/*
 * Prefers the root of the screen's own window; an unloaded view, or a root of another type, falls
 * back to the key window's.
 */
#include "screens/identity/RootContainer_p.h"

#include "uikit/Window.h"

namespace signet {

ZyRootViewController* rootContainerOf(const ViewController& screen) {
    if (QWidget* view = screen.viewIfLoaded())
        if (auto* root = dynamic_cast<ZyRootViewController*>(Window::rootViewControllerFor(view)))
            return root;
    return ZyRootViewController::ofKeyWindow();
}

} // namespace signet
