#include "screens/identity/SetIDPasswordViewController.h"

#include "keeping/Client.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/NotificationCenter.h"
#include "screens/identity/DidCreateNewIDViewController.h"
#include "screens/identity/KeyStretchingClock.h"
#include "screens/identity/NewIDCoordinator.h"
#include "screens/identity/SetIDPasswordView.h"
#include "screens/identity/SetIDPasswordViewModel.h"
#include "screens/identity/WipeText_p.h"
#include "shared/LocalizedTexts.h"
#include "shared/TkProgress.h"
#include "uikit/NavigationController.h"
#include "widgets/AlertPresenter.h"

namespace signet {

struct SetIDPasswordViewController::Outcome {
    std::optional<S4Identity> identity;
    std::optional<QString> error;
};

namespace {

// The same in every language.
const QString kTitle = QStringLiteral("SetIDPassword");

// Runs on a background queue: generates the identity and saves it as the default identity.
void generateAndSave(SetIDPasswordViewController::Outcome& outcome, const S4Type2Record& type2Record,
                     const QString& rescueCode, const QString& password, const TkProgress::Ptr& progress) {
    try {
        S4Identity identity =
            S4Identity::generate(type2Record, rescueCode, password, progress, keyStretchingClock());
        if (!Client::shared().save(identity)) {
            outcome.error = Texts::SaveFailed();
            return;
        }
        outcome.identity = std::move(identity);
    } catch (const S4Identity::GenerateError& error) {
        outcome.error = QString::fromUtf8(error.what());
    }
}

} // namespace

SetIDPasswordViewController::SetIDPasswordViewController() = default;
SetIDPasswordViewController::~SetIDPasswordViewController() = default;

void SetIDPasswordViewController::loadView() {
    auto* view = new SetIDPasswordView;
    view->viewModel = viewModel;
    view->setUp();
    mainView_ = view;
    setView(view);
}

void SetIDPasswordViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle(kTitle);
    connect(mainView_->setPasswordButton(), &Button::clicked, this,
            &SetIDPasswordViewController::setPasswordbuttonAction);
    // Return in either password field sets the password, which the action does only under the rule.
    for (QLineEdit* field : {mainView_->passwordPromptTextField1(), mainView_->passwordPromptTextField2()})
        connect(field, &QLineEdit::returnPressed, this,
                &SetIDPasswordViewController::setPasswordbuttonAction);
}

// The screen is there to take the password: the typing starts in its first field.
void SetIDPasswordViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    mainView_->passwordPromptTextField1()->setFocus(Qt::OtherFocusReason);
}

// Coming back later starts from empty fields and an empty model, so no identity is ever made
// from passwords the user no longer sees.
void SetIDPasswordViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (QWidget* focused = mainView_->focusWidget())
        focused->clearFocus();
    mainView_->usernamePromptTextField()->clear();
    // What the password fields held is overwritten, not only let go.
    mainView_->passwordPromptTextField1()->erase();
    mainView_->passwordPromptTextField2()->erase();
    if (viewModel)
        viewModel->clearPasswords();
    NotificationCenter::defaultCenter().post(SetIDPasswordViewModel::kUpdated);
}

void SetIDPasswordViewController::setPasswordbuttonAction() {
    if (!viewModel || !mainView_ || generating_)
        return;
    QString password = mainView_->passwordPromptTextField1()->text();
    if (!SetIDPasswordViewModel::passwordsAllowed(password, mainView_->passwordPromptTextField2()->text()))
        return;
    generating_ = true;
    viewModel->model.error.reset();
    TkProgress::Ptr progress = TkProgress::create(0, 0.01);
    if (auto road = coordinator.lock())
        road->presentProgress(progress);
    DispatchQueue::global(QualityOfService::Background)
        .async([screen = reference(), progress, type2 = viewModel->model.type2Record,
                code = viewModel->model.rescueCode.string, password = std::move(password)]() mutable {
            auto outcome = std::make_shared<Outcome>();
            generateAndSave(*outcome, type2, code, password, progress);
            wipeText(password);
            wipeText(code);
            NotificationCenter::defaultCenter().post(SetIDPasswordViewModel::kUpdated);
            screen.asyncOnMain([outcome](ViewController& controller) {
                static_cast<SetIDPasswordViewController&>(controller).generationEnded(outcome);
            });
        });
}

// The outcome is stored here, on the main thread, where the password slots are written too.
void SetIDPasswordViewController::generationEnded(const std::shared_ptr<Outcome>& outcome) {
    generating_ = false;
    viewModel->model.id = outcome->identity;
    viewModel->model.error = outcome->error;
    const std::shared_ptr<NewIDCoordinator> road = coordinator.lock();
    if (road)
        road->dismissProgress();
    if (outcome->error) {
        presentAlert(*this, Texts::Error(), *outcome->error, {Texts::OK()}, false);
        return;
    }
    viewModel->clearPasswords();
    wipeText(viewModel->model.rescueCode.string);
    if (road && road->navigationController())
        road->navigationController()->pushViewController(std::make_unique<DidCreateNewIDViewController>(),
                                                         true);
}

} // namespace signet
