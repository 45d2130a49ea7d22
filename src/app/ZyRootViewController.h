#pragma once

#include "uikit/NavigationController.h"
#include "uikit/ViewController.h"
#include "widgets/RootContainer.h"

#include <memory>
#include <QPointer>

namespace signet {

// The window's one root screen: a container that shows exactly one navigation controller filling
// its view. Replacing the whole screen means handing the new screen to transition, which wraps it
// in a fresh navigation controller and lets the old one, with everything in it, go.
class ZyRootViewController : public ViewController, public RootContainer {
    Q_OBJECT
public:
    // Around the first screen the chooser gives for a launch that is not from a link.
    ZyRootViewController();
    // Around the given screen (tests and the gallery choose it themselves).
    explicit ZyRootViewController(std::unique_ptr<ViewController> first);
    ~ZyRootViewController() override;

    // Always a navigation controller, from construction on.
    [[nodiscard]] NavigationController* current() const override { return current_.data(); }

    // No animation; the new screen is in the view hierarchy before the old one leaves, and the old
    // navigation controller is deleted from the event loop, so this is safe from inside a handler
    // of the old screen. A missing screen is a programming error that stops the program.
    bool transition(std::unique_ptr<ViewController> screen) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void place(NavigationController* controller);

    QPointer<NavigationController> current_;
};

} // namespace signet
