/*
 * Declares a coordinator that keeps its children and navigation controller as plain state and
 * ignores progress requests.
 */
#pragma once

#include "widgets/ZyCoordinator.h"

#include <QPointer>

namespace signet {

// A coordinator whose operations do nothing.
class AppCoordinator : public ZyCoordinator {
public:
    AppCoordinator();
    ~AppCoordinator() override;

    // Returns the stored vector by reference, so callers can add or remove children in place.
    [[nodiscard]] std::vector<std::shared_ptr<ZyCoordinator>>& childCoordinators() override {
        return children_;
    }
    void setChildCoordinators(std::vector<std::shared_ptr<ZyCoordinator>> coordinators) override;
    [[nodiscard]] NavigationController* navigationController() const override;
    void setNavigationController(NavigationController* controller) override;
    void presentProgress(std::shared_ptr<TkProgress> progress) override;
    void dismissProgress() override;

private:
    std::vector<std::shared_ptr<ZyCoordinator>> children_;
    // Guarded pointer that reads as null after the controller is deleted.
    QPointer<NavigationController> navigationController_;
};

} // namespace signet
