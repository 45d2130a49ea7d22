/*
 * Stores the child coordinators and a guarded pointer to the navigation controller; presenting and
 * dismissing progress do nothing.
 */
#include "widgets/AppCoordinator.h"

#include "uikit/NavigationController.h"

namespace signet {

AppCoordinator::AppCoordinator() = default;
AppCoordinator::~AppCoordinator() = default;

void AppCoordinator::setChildCoordinators(std::vector<std::shared_ptr<ZyCoordinator>> coordinators) {
    children_ = std::move(coordinators);
}

NavigationController* AppCoordinator::navigationController() const {
    return navigationController_.data();
}

void AppCoordinator::setNavigationController(NavigationController* controller) {
    // The coordinator does not take ownership of controller.
    navigationController_ = controller;
}

void AppCoordinator::presentProgress(std::shared_ptr<TkProgress>) {}

void AppCoordinator::dismissProgress() {}

} // namespace signet
