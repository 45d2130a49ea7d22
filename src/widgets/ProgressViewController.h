#pragma once

#include "shared/TkProgress.h"
#include "uikit/ViewController.h"
#include "widgets/ProgressModel.h"
#include "widgets/ProgressView.h"

#include <memory>
#include <QPointer>

namespace signet {

class ProgressView;
class ZyCoordinator;

// The modal progress screen a coordinator shows over long work: set rootProgress and the
// coordinator, then present it. The user cannot dismiss it; the coordinator does.
class ProgressViewController : public ViewController {
    Q_OBJECT
public:
    ProgressViewController();
    ~ProgressViewController() override;

    std::weak_ptr<ZyCoordinator> coordinator;
    TkProgress::Ptr rootProgress;
    [[nodiscard]] std::shared_ptr<ProgressViewModel> viewModel() const { return viewModel_; }
    [[nodiscard]] ProgressView* mainView() const { return mainView_.data(); }

    void buttonAction();

protected:
    // rootProgress must be set before the view loads; without it the program stops.
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ProgressViewModel> viewModel_;
    QPointer<ProgressView> mainView_;
};

} // namespace signet
