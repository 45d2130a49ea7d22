/*
 * Dismisses, animated, whatever the root screen of a button's window presents. Without a root or a
 * presented screen, nothing happens.
 */
#include "app/DismissPresented_p.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace signet {

void dismissWhatTheWindowRootPresents(const QWidget& button) {
    ViewController* root = Window::rootViewControllerFor(&button);
    if (root && root->presentedViewController())
        root->presentedViewController()->dismiss(true);
}

} // namespace signet
