#pragma once

#include "screens/identity/NewRescueCodeView.h"
#include "screens/identity/PassType2RecordForward.h"
#include "uikit/ViewController.h"
#include "widgets/ZyCoordinator.h"

#include <concepts>
#include <memory>
#include <QPointer>

namespace signet {

class NewRescueCodeViewModel;

// The first screen of the generate road: shows a new rescue code, asks for it to be typed back,
// makes the rescue-code block in the background, and hands both on when the user goes next.
class NewRescueCodeViewController : public ViewController {
    Q_OBJECT
public:
    NewRescueCodeViewController();
    ~NewRescueCodeViewController() override;

    // Held weakly: the road's coordinator, which shows the progress screen and takes the block.
    template <class C>
    requires std::derived_from<C, ZyCoordinator> && std::derived_from<C, PassType2RecordForward>
    void setCoordinator(const std::shared_ptr<C>& coordinator) {
        coordinator_ = coordinator;
        forward_ = coordinator;
    }

    [[nodiscard]] NewRescueCodeView* mainView() const { return mainView_.data(); }
    [[nodiscard]] const std::shared_ptr<NewRescueCodeViewModel>& viewModel() const { return viewModel_; }

    void didTapValidateButton();
    void navigateNext();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

private:
    void makeType2Record();
    void type2RecordMade(const std::optional<S4Type2Record>& block);

    std::weak_ptr<ZyCoordinator> coordinator_;
    std::weak_ptr<PassType2RecordForward> forward_;
    QPointer<NewRescueCodeView> mainView_;
    std::shared_ptr<NewRescueCodeViewModel> viewModel_;
    bool makingType2_ = false;
};

} // namespace signet
