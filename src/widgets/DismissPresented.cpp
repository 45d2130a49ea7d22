/*
 * Finds the button's window root controller and dismisses, animated, whatever it presents.
 */
#include "widgets/DismissPresented_p.h"

#include "uikit/ViewController.h"
#include "uikit/Window.h"

namespace signet {

void dismissWhatTheWindowRootPresents(const QWidget& button) {
    ViewController* root = Window::rootViewControllerFor(&button);
    if (root && root->presentedViewController())
        root->presentedViewController()->dismiss(true);
}

} // namespace signet
