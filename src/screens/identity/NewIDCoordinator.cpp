/*
 * Implements the generate road's navigation. forward builds the password screen's model from the
 * type-2 record and the rescue code and pushes that screen. The progress screen is presented and
 * dismissed over the same stack. Each of these calls does nothing once the navigation controller
 * is gone.
 */
#include "screens/identity/NewIDCoordinator.h"

#include "screens/identity/SetIDPasswordViewController.h"
#include "screens/identity/SetIDPasswordViewModel.h"
#include "uikit/NavigationController.h"
#include "widgets/ProgressView.h"
#include "widgets/ProgressViewController.h"

namespace signet {

NewIDCoordinator::NewIDCoordinator(NavigationController* navigationController,
                                   std::vector<std::shared_ptr<ZyCoordinator>> childCoordinators)
    : childCoordinators_(std::move(childCoordinators))
    , navigationController_(navigationController) {}

NewIDCoordinator::~NewIDCoordinator() = default;

void NewIDCoordinator::setChildCoordinators(std::vector<std::shared_ptr<ZyCoordinator>> coordinators) {
    childCoordinators_ = std::move(coordinators);
}

NavigationController* NewIDCoordinator::navigationController() const {
    return navigationController_.data();
}

void NewIDCoordinator::setNavigationController(NavigationController* controller) {
    navigationController_ = controller;
}

void NewIDCoordinator::forward(const S4Type2Record& type2Record, const RescueCode& rescueCode) {
    if (!navigationController_)
        return;
    auto screen = std::make_unique<SetIDPasswordViewController>();
    SetIDPasswordModel model;
    model.type2Record = type2Record;
    model.rescueCode = rescueCode;
    // The record and the rescue code are copied into the model, which is then moved into the view
    // model the screen holds.
    screen->viewModel = std::make_shared<SetIDPasswordViewModel>(std::move(model));
    // weak_from_this is empty unless a shared_ptr owns this coordinator, and the screen then gets
    // no coordinator.
    screen->coordinator = weak_from_this();
    navigationController_->pushViewController(std::move(screen), true);
}

void NewIDCoordinator::presentProgress(std::shared_ptr<TkProgress> progress) {
    if (!navigationController_)
        return;
    auto screen = std::make_unique<ProgressViewController>();
    screen->rootProgress = std::move(progress);
    screen->coordinator = weak_from_this();
    // Presented rather than pushed, so it sits over the stack instead of joining it.
    navigationController_->present(std::move(screen), false);
}

void NewIDCoordinator::dismissProgress() {
    if (navigationController_ &&
        dynamic_cast<ProgressViewController*>(navigationController_->presentedViewController()))
        navigationController_->dismiss(false);
}

} // namespace signet
