/*
 * Builds the done screen's view and view model in loadView and wires its two buttons in
 * viewDidLoad. One button opens the registration page in the system browser, and the other
 * replaces the whole root with the QR scanner. viewDidLoad reads mainView_, so it relies on
 * loadView having run first.
 */
#include "screens/identity/DidCreateNewIDViewController.h"

#include "platform/desktop/BrowserOpener.h"
#include "screens/identity/DidCreateNewIDModel.h"
#include "screens/identity/DidCreateNewIDView.h"
#include "screens/signin/QRScannerViewController.h"
#include "shared/ProcessConstants.h"
#include "widgets/RootContainer.h"

namespace signet {

DidCreateNewIDViewController::DidCreateNewIDViewController() = default;
DidCreateNewIDViewController::~DidCreateNewIDViewController() = default;

void DidCreateNewIDViewController::loadView() {
    // The view is handed the same shared view model instance, so the controller and the view read
    // one state.
    viewModel_ = std::make_shared<DidCreateNewIDViewModel>(DidCreateNewIDModel{});
    auto* view = new DidCreateNewIDView;
    view->viewModel = viewModel_;
    mainView_ = view;
    setView(view);
}

void DidCreateNewIDViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(Texts::Done());
    connect(mainView_->sqlrTestSiteButton(), &Button::clicked, this,
            &DidCreateNewIDViewController::openTestSite);
    connect(mainView_->doneButton(), &Button::clicked, this, &DidCreateNewIDViewController::goToScanner);
}

void DidCreateNewIDViewController::openTestSite() {
    BrowserOpener::shared().openWithSystem(registerPageURL());
}

void DidCreateNewIDViewController::goToScanner() {
    if (RootContainer* root = rootContainerFor(viewIfLoaded()))
        root->transition(std::make_unique<QRScannerViewController>());
}

} // namespace signet
