#pragma once

#include <memory>
#include <vector>

namespace signet {

class NavigationController;
class TkProgress;

// An object that drives a flow of several screens on one navigation controller. Coordinators are
// shared: the screen that starts a flow holds its coordinator, the flow's screens hold it weakly.
class ZyCoordinator {
public:
    virtual ~ZyCoordinator() = default;

    [[nodiscard]] virtual std::vector<std::shared_ptr<ZyCoordinator>>& childCoordinators() = 0;
    virtual void setChildCoordinators(std::vector<std::shared_ptr<ZyCoordinator>> coordinators) = 0;
    [[nodiscard]] virtual NavigationController* navigationController() const = 0;
    virtual void setNavigationController(NavigationController* controller) = 0;

    // Shows the progress screen for the root node of a long task over the flow.
    virtual void presentProgress(std::shared_ptr<TkProgress> progress) = 0;
    // Takes the progress screen away again.
    virtual void dismissProgress() = 0;
};

} // namespace signet
