#pragma once

#include "screens/identity/SetIDPasswordView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <optional>
#include <QPointer>

namespace signet {

class NewIDCoordinator;
class S4Identity;
class SetIDPasswordViewModel;

// The second screen of the generate road: the identity password, typed twice under the strength
// rule; setting it generates the identity in the background, saves it as the default identity
// and goes on to the done screen. A failure keeps the screen and says why.
class SetIDPasswordViewController : public ViewController {
    Q_OBJECT
public:
    SetIDPasswordViewController();
    ~SetIDPasswordViewController() override;

    std::weak_ptr<NewIDCoordinator> coordinator;
    // Set by the coordinator before the screen is pushed.
    std::shared_ptr<SetIDPasswordViewModel> viewModel;

    [[nodiscard]] SetIDPasswordView* mainView() const { return mainView_.data(); }

    void setPasswordbuttonAction();

    // What a generation gave: the saved identity, or why there is none.
    struct Outcome;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void generationEnded(const std::shared_ptr<Outcome>& outcome);

    QPointer<SetIDPasswordView> mainView_;
    bool generating_ = false;
};

} // namespace signet
