#pragma once

#include "screens/identity/DidCreateNewIDView.h"
#include "uikit/ViewController.h"
#include "widgets/AppCoordinator.h"

#include <memory>
#include <QPointer>

namespace signet {

class DidCreateNewIDViewModel;

// The last screen of the generate road: offers the test site's registration page and leads to
// the scanner screen, which then becomes the only screen.
class DidCreateNewIDViewController : public ViewController {
    Q_OBJECT
public:
    DidCreateNewIDViewController();
    ~DidCreateNewIDViewController() override;

    // Nothing sets it.
    std::weak_ptr<AppCoordinator> coordinator;

    [[nodiscard]] const std::shared_ptr<DidCreateNewIDViewModel>& viewModel() const { return viewModel_; }
    [[nodiscard]] DidCreateNewIDView* mainView() const { return mainView_.data(); }

    void openTestSite();
    void goToScanner();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<DidCreateNewIDViewModel> viewModel_;
    QPointer<DidCreateNewIDView> mainView_;
};

} // namespace signet
