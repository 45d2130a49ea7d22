#pragma once

#include "screens/identity/PassType2RecordForward.h"
#include "widgets/ZyCoordinator.h"

#include <memory>
#include <QPointer>
#include <vector>

namespace signet {

// Drives the generate road on the chooser's navigation stack: pushes the identity-password
// screen when the rescue-code block is made, and shows the progress screen over the long key
// stretching. The chooser holds it; the road's screens hold it weakly. It refers to the stack
// weakly too, so leaving the road frees the road's screens, their codes and passwords.
class NewIDCoordinator : public ZyCoordinator,
                         public PassType2RecordForward,
                         public std::enable_shared_from_this<NewIDCoordinator> {
public:
    explicit NewIDCoordinator(NavigationController* navigationController,
                              std::vector<std::shared_ptr<ZyCoordinator>> childCoordinators = {});
    ~NewIDCoordinator() override;

    [[nodiscard]] std::vector<std::shared_ptr<ZyCoordinator>>& childCoordinators() override {
        return childCoordinators_;
    }
    void setChildCoordinators(std::vector<std::shared_ptr<ZyCoordinator>> coordinators) override;
    [[nodiscard]] NavigationController* navigationController() const override;
    void setNavigationController(NavigationController* controller) override;

    void forward(const S4Type2Record& type2Record, const RescueCode& rescueCode) override;
    void presentProgress(std::shared_ptr<TkProgress> progress) override;
    // Takes away only the progress screen, never another presented screen.
    void dismissProgress() override;

private:
    std::vector<std::shared_ptr<ZyCoordinator>> childCoordinators_;
    QPointer<NavigationController> navigationController_;
};

} // namespace signet
