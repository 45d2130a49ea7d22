/*
 * Builds the modal progress screen. loadView gives a new ProgressView a fresh view model and
 * rootProgress, then runs its setup; buttonAction bumps the model's counter and posts the
 * notification the view observes.
 */
#include "widgets/ProgressViewController.h"

#include "platform/runtime/NotificationCenter.h"
#include "widgets/ProgressView.h"

namespace signet {

ProgressViewController::ProgressViewController() = default;
ProgressViewController::~ProgressViewController() = default;

void ProgressViewController::loadView() {
    viewModel_ = std::make_shared<ProgressViewModel>();
    if (!rootProgress)
        qFatal("ProgressViewController needs rootProgress before its view loads");
    auto* view = new ProgressView;
    // Both must be assigned before setup(), which stops the program when rootProgress is missing.
    view->rootProgress = rootProgress;
    view->viewModel = viewModel_;
    view->setup();
    mainView_ = view;
    setView(view);
}

void ProgressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(QStringLiteral("Progress"));
    setModalInPresentation(true);
}

void ProgressViewController::buttonAction() {
    ++viewModel_->model.acounter;
    NotificationCenter::defaultCenter().post(QLatin1String(progressModelUpdatedNotification));
}

} // namespace signet
