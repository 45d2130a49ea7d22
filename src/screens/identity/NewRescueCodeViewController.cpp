/*
 * Controller for the first generate step. loadView makes a fresh model and a view that shares it.
 * The validate button flips between showing the code and asking for it. Its first tap starts a
 * background build of the rescue-code block, with a progress screen shown through the coordinator.
 * The block is stored on the main thread. Go Next, or Return once the code is confirmed, hands the
 * block and the code to the forward target. Both coordinator links are weak, so this screen does
 * not keep the generate path alive.
 */
#include "screens/identity/NewRescueCodeViewController.h"

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/NotificationCenter.h"
#include "screens/identity/KeyStretchingClock.h"
#include "screens/identity/NewRescueCodeView.h"
#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/WipeText_p.h"
#include "shared/TkProgress.h"
#include "uikit/Button.h"
#include "uikit/NavigationController.h"
#include "widgets/Theme.h"

namespace signet {

NewRescueCodeViewController::NewRescueCodeViewController() = default;
NewRescueCodeViewController::~NewRescueCodeViewController() = default;

void NewRescueCodeViewController::loadView() {
    viewModel_ = std::make_shared<NewRescueCodeViewModel>(NewRescueCodeModel{});
    auto* view = new NewRescueCodeView;
    view->viewModel = viewModel_;
    mainView_ = view;
    setView(view);
}

void NewRescueCodeViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController())
        applyStyle(navigation->navigationBar(), navigationBarStyle());
    connect(mainView_->nextNavButton(), &Button::clicked, this, &NewRescueCodeViewController::navigateNext);
    connect(mainView_->validateRescueCodeButton(), &Button::clicked, this,
            &NewRescueCodeViewController::didTapValidateButton);
    // Return in the typed-back code goes on as "Go Next" does, once the code is confirmed.
    connect(mainView_->rescueCodeEntryTextfield(), &QLineEdit::returnPressed, this, [this] {
        const NewRescueCodeModel& model = viewModel_->model;
        if (!model.rescueCodeNeedsValidation && model.rescueCodeIsBackedUp)
            navigateNext();
    });
}

void NewRescueCodeViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // mainView_ is guarded, so this also copes with a view already destroyed.
    if (QWidget* focused = mainView_ ? mainView_->focusWidget() : nullptr)
        focused->clearFocus();
}

void NewRescueCodeViewController::didTapValidateButton() {
    // Called for its effect of loading the view, since viewModel_ and mainView_ only exist after
    // loadView. This matters when the tap is triggered before the screen has shown.
    view();
    NewRescueCodeModel& model = viewModel_->model;
    // A toggle: a second tap goes back to showing the code.
    model.rescueCodeNeedsValidation = !model.rescueCodeNeedsValidation;
    NotificationCenter::defaultCenter().post(NewRescueCodeViewModel::kUpdated);
    // The block is built at most once at a time and not again once stored. If a build gave no
    // block, type2 stays empty and the next tap tries again.
    if (!model.type2 && !makingType2_)
        makeType2Record();
}

// The block is made on a background queue and stored on the main thread, where the flags are
// written, so the two never overlap.
void NewRescueCodeViewController::makeType2Record() {
    makingType2_ = true;
    TkProgress::Ptr progress = TkProgress::create(0, 0.01);
    if (auto coordinator = coordinator_.lock())
        coordinator->presentProgress(progress);
    // The code is copied into the task so the background work never reads the model. The copy is
    // wiped as soon as the block is made.
    DispatchQueue::global(QualityOfService::Background)
        .async([screen = reference(), progress, code = viewModel_->model.rescueCode.string,
                clock = keyStretchingClock()]() mutable {
            std::optional<S4Type2Record> block = S4Type2Record::create(code, progress, clock);
            wipeText(code);
            screen.asyncOnMain([block = std::move(block)](ViewController& controller) {
                static_cast<NewRescueCodeViewController&>(controller).type2RecordMade(block);
            });
        });
}

void NewRescueCodeViewController::type2RecordMade(const std::optional<S4Type2Record>& block) {
    // Cleared whether or not a block came back, so a failed build can be retried.
    makingType2_ = false;
    // An already stored block is kept. A later result does not replace it.
    if (!viewModel_->model.type2)
        viewModel_->model.type2 = block;
    NotificationCenter::defaultCenter().post(NewRescueCodeViewModel::kUpdated);
    if (auto coordinator = coordinator_.lock())
        coordinator->dismissProgress();
    // The progress covered the screen while the code was asked for: the typing goes on there.
    if (!viewModel_->model.rescueCodeNeedsValidation)
        mainView_->rescueCodeEntryTextfield()->setFocus(Qt::OtherFocusReason);
}

void NewRescueCodeViewController::navigateNext() {
    // Go Next does nothing until the block exists.
    if (!viewModel_ || !viewModel_->model.type2)
        return;
    // If the coordinator is gone, nothing is handed on.
    if (auto forward = forward_.lock())
        forward->forward(*viewModel_->model.type2, viewModel_->model.rescueCode);
}

} // namespace signet
