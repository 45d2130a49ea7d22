/*
 * Drives the sign-in screen for one login and acts as the delegate of its AuthenticateModel. It
 * renders the model's state into a column of domain labels, a progress ring, credential controls,
 * protection switches and a status message. Engine callbacks move onto the main thread before
 * touching widgets, and renders are queued through updateViewFromModel. An unlock runs through a
 * biometric presence check or a password check, only while the model is idle or asking. Leaving
 * ends the transaction, forgets the developed password and replaces the root with the QR scanner.
 */
#include "screens/signin/AuthenticateViewController.h"

#include "keeping/Client.h"
#include "platform/desktop/BrowserOpener.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/Logger.h"
#include "protocol/AuthenticateModel.h"
#include "screens/signin/ErrorDescription.h"
#include "screens/signin/QRScannerViewController.h"
#include "screens/signin/RescueCodeReminder.h"
#include "screens/signin/SelfDismissingNagViewController.h"
#include "shared/Future.h"
#include "shared/LocalizedTexts.h"
#include "shared/Reachability.h"
#include "uikit/KeyboardNotifications.h"
#include "uikit/MainThread.h"
#include "uikit/NavigationController.h"
#include "uikit/SceneRegistry.h"
#include "uikit/ScrollView.h"
#include "uikit/StackView.h"
#include "uikit/TabOrder.h"
#include "uikit/TapGestureRecognizer.h"
#include "uikit/ViewStyle.h"
#include "uikit/Window.h"
#include "widgets/AlertPresenter.h"
#include "widgets/FirstScreenChooser.h"
#include "widgets/RootContainer.h"
#include "widgets/SecureTextField.h"
#include "widgets/Switch.h"
#include "widgets/Theme.h"
#include "widgets/Toast.h"
#include "widgets/ZyProgressView.h"
#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZySQRLBaseUILabel.h"

#include <chrono>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVariantMap>
#include <QVBoxLayout>
#include <utility>

namespace signet {

namespace {

using namespace std::chrono_literals;
using Kind = TransactionState::Kind;
using Biometry = AuthenticateModel::BiometryKind;

// This is how long the browser gets after the completion link opens before the screen returns to
// the scanner.
constexpr auto returnDelay = 2000ms;
// This is the outer margin of the view's layout in pixels; keyboardWillChange adds the keyboard
// overlap to the bottom margin only.
constexpr int margin = 20;

// The function-local static builds the logger on first use rather than during static
// initialisation.
const Logger& screenLog() {
    static const Logger logger("AuthenticateViewController");
    return logger;
}

// Looks the key up in the main bundle's localized strings; it is used for the fallback texts that
// Texts does not provide.
QString localized(const char* key) {
    return Bundle::main().localizedString(QLatin1String(key));
}

// This name is posted on the model's own notification center after each change this screen makes
// to the transaction structure.
const QString& updatedName() {
    static const QString name = QStringLiteral("AuthenticateModel.updated");
    return name;
}

// Sets the object name and returns the same widget, so creating and naming fit in one expression.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Each section of the column uses this shape: vertical, with no margins and 12 px between items.
StackView* verticalStack(const char* name) {
    auto* stack = named(new StackView, name);
    stack->setAxis(StackAxis::Vertical);
    stack->setSpacing(12);
    stack->setLayoutMargins({0, 0, 0, 0});
    return stack;
}

// Used for the domain, status and switch texts; the switch labels are realigned to the left later.
ZySQRLBaseUILabel* label(const char* name) {
    auto* label = named(new ZySQRLBaseUILabel, name);
    label->setAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}

// The host of the login's first link, when it has one.
std::optional<QString> firstHost(const AuthenticateModel& model) {
    // Only the first nut's URL is consulted. An empty pile and a URL without a host both give
    // nullopt, so callers fall back to a localized placeholder.
    const auto& pile = model.transactionStruct().nutPile;
    if (pile.empty() || pile.front().sqrlURL.host().isEmpty())
        return std::nullopt;
    return pile.front().sqrlURL.host();
}

void forgetDevelopedPassword() {
    // Clears the developed password inside the client's secure storage; when no storage is held,
    // there is nothing to clear.
    Client::shared().modifySecureStorage([](std::optional<SecureStorage>& storage) {
        if (storage)
            storage->developedPassword.reset();
    });
}

} // namespace

// selfAsDelegate_ points at this screen with a deleter that does nothing. The model receives a
// weak_ptr from it, and resetting it in the destructor expires that weak_ptr without deleting the
// screen.
AuthenticateViewController::AuthenticateViewController()
    : rootProgress_(TkProgress::create(0, mainOperationQueue(), 0.01))
    , notificationCenter_(NotificationCenter::defaultCenter())
    , selfAsDelegate_(static_cast<AuthenticateModelDelegateProtocol*>(this),
                      [](AuthenticateModelDelegateProtocol*) {}) {}

AuthenticateViewController::~AuthenticateViewController() {
    // The model may outlive the screen (a request in flight holds it); it must not call back.
    selfAsDelegate_.reset();
    screenLog().notice(QStringLiteral("DeInit"));
}

// Until a model is set, rendering and the unlock actions do nothing.
void AuthenticateViewController::setModel(std::shared_ptr<AuthenticateModel> model) {
    model_ = std::move(model);
}

// The returned weak reference expires when the screen is destroyed, so the model can tell that its
// delegate is gone.
std::weak_ptr<AuthenticateModelDelegateProtocol> AuthenticateViewController::modelDelegate() {
    return selfAsDelegate_;
}

void AuthenticateViewController::showLoopbackServerUnavailable() {
    screenLog().error(QStringLiteral("The loopback server could not start on port 25519"));
    // Called on the main thread, also before the view has loaded.
    setStatusText(tr("Signet could not open its local port 25519, so your browser cannot follow "
                     "this login. Close other programs that use the port and open the link again."));
    // Before the view loads, the text is only stored; viewDidLoad applies it and shows the status
    // view.
    if (isViewLoaded())
        showStatusView();
}

// Loading.

void AuthenticateViewController::viewDidLoad() {
    // The order matters: the scene must exist before theming and texts touch its widgets, and a
    // status text stored earlier is applied only once the label exists.
    ViewController::viewDidLoad();
    buildScene();
    applyTheme();
    cancelButton_->setTitle(Texts::Cancel());
    statusMessageButton1_->setTitle(Texts::TryAgain());
    setStaticTexts();
    resetProgressTexts();
    // A text set before the view loaded.
    if (!statusText_.isEmpty()) {
        statusMessageLabel_->setText(statusText_);
        showStatusView();
    }
    // A click on the screen outside the controls ends editing.
    auto* tap = new TapGestureRecognizer(view());
    connect(tap, &GestureRecognizer::recognized, this, [this] { dismissKeyboard(); });
}

void AuthenticateViewController::buildScene() {
    authDomainStackview_ = verticalStack("authDomainStackview");
    beforeAuthDomainLabel_ = label("beforeAuthDomainLabel");
    authDomainLabel_ = label("authDomainLabel");
    authDomainLabel_->setFont(fontWithSize(themeFont(), 28));
    afterAuthDomainLabel_ = label("afterAuthDomainLabel");
    for (auto* view : {beforeAuthDomainLabel_.data(), authDomainLabel_.data(), afterAuthDomainLabel_.data()})
        authDomainStackview_->addArrangedSubview(view);

    progressStackview_ = verticalStack("progressStackview");
    progressStackview_->setAlignment(StackAlignment::Center);
    progressIndicator_ = named(new ZyProgressView, "progressIndicator");
    progressIndicator_->setFixedSize(220, 220);
    progressStackview_->addArrangedSubview(progressIndicator_);
    // A tap on the ring starts the offered credential, but startOfferedCredential ignores it
    // unless the model is waiting for an unlock and is not working.
    connect(progressIndicator_, &ZyProgressView::tapped, this, [this] { startOfferedCredential(); });

    passwordAuthStackView_ = verticalStack("passwordAuthStackView");
    userNameEntryField_ = named(new QLineEdit, "userNameEntryField");
    // The user name field stays hidden because only the password is asked for; it is still cleared
    // when the screen disappears.
    userNameEntryField_->hide();
    passwordEntryField_ = named(new SecureTextField, "passwordEntryField");
    passwordEntryField_->setEchoMode(QLineEdit::Password);
    for (QLineEdit* field :
         {userNameEntryField_.data(), static_cast<QLineEdit*>(passwordEntryField_.data())}) {
        applyStyle(*field, textFieldStyle());
        passwordAuthStackView_->addArrangedSubview(field);
    }
    // Return in the field signs in, as the button does, when the button could.
    connect(passwordEntryField_, &QLineEdit::returnPressed, this, [this] {
        if (passwordButton_->isVisibleTo(view()) && passwordButton_->isEnabled())
            startPasswordAuthentication();
    });

    authButtonStackview_ = verticalStack("authButtonStackview");
    authButtonStackview_->addArrangedSubview(passwordAuthStackView_);
    passwordButton_ = named(new ZySQRLBaseUIButton, "passwordButton");
    touchIDButton_ = named(new ZySQRLBaseUIButton, "touchIDButton");
    faceIDButton_ = named(new ZySQRLBaseUIButton, "faceIDButton");
    dropBiometricsButton_ = named(new ZySQRLBaseUIButton, "dropBiometricsButton");
    // Keeping the four buttons in credentialButtons_ lets rendering hide and enable them as a
    // group.
    credentialButtons_ = {passwordButton_, touchIDButton_, faceIDButton_, dropBiometricsButton_};
    for (const auto& button : credentialButtons_)
        authButtonStackview_->addArrangedSubview(button);
    connect(passwordButton_, &Button::clicked, this, [this] { startPasswordAuthentication(); });
    // The Touch ID and Face ID buttons run the same biometric path; only their titles differ.
    connect(touchIDButton_, &Button::clicked, this, [this] { startBiometricAuthentication(); });
    connect(faceIDButton_, &Button::clicked, this, [this] { startBiometricAuthentication(); });
    connect(dropBiometricsButton_, &Button::clicked, this, [this] { dropBiometricCreds(); });

    // One switch a row, its label beside it, as a settings list reads; side by side the two
    // labels would wrap in a narrow window.
    auto* switches = named(new StackView, "switchStackView");
    // The member keeps the switch block so that renderCompletion can hide it as a whole.
    switchStackView_ = switches;
    switches->setAxis(StackAxis::Vertical);
    switches->setSpacing(8);
    switches->setLayoutMargins({0, 0, 0, 0});
    cpsLabel_ = label("cpsLabel");
    cpsSwitch_ = named(new Switch, "cpsSwitch");
    mitmLabel_ = label("mitmLabel");
    mitmSwitch_ = named(new Switch, "mitmSwitch");
    for (auto [text, toggle] :
         {std::pair{cpsLabel_.data(), cpsSwitch_.data()}, {mitmLabel_.data(), mitmSwitch_.data()}}) {
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        // The label takes the row's stretch, so the switch sits at the right edge.
        row->addWidget(text, 1);
        row->addWidget(toggle);
        switches->addArrangedSubview(line);
    }
    // The switches connect to clicked rather than toggled: setChecked in renderSwitches emits no
    // clicked signal, so only a user's click writes to the transaction.
    connect(cpsSwitch_, &QAbstractButton::clicked, this, [this] { cpsToggleChanged(); });
    connect(mitmSwitch_, &QAbstractButton::clicked, this, [this] { mitmToggleChanged(); });

    statusMessageStackView_ = verticalStack("statusMessageStackView");
    statusMessageLabel_ = label("statusMessageLabel");
    statusMessageButton1_ = named(new ZySQRLBaseUIButton, "statusMessageButton1");
    statusMessageStackView_->addArrangedSubview(statusMessageLabel_);
    statusMessageStackView_->addArrangedSubview(statusMessageButton1_);
    // This stays hidden until an error, a notice or completion shows it.
    statusMessageStackView_->hide();
    // The status button leads back to the scanner through the same cleanup as Cancel.
    connect(statusMessageButton1_, &Button::clicked, this, [this] { exitToQRScannerButtonAction(); });

    cancelButton_ = named(new ZySQRLBaseUIButton, "cancelButton");
    connect(cancelButton_, &Button::clicked, this, [this] { cancelAuthButtonAction(); });

    // The column is centred and scrolls when it does not fit, as a long error text may not; Cancel
    // stays below it.
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(16);
    // Stretches above and below the sections centre them vertically when the column is shorter
    // than the scroll area.
    columnLayout->addStretch(1);
    for (QWidget* view :
         std::initializer_list<QWidget*>{authDomainStackview_, progressStackview_, authButtonStackview_,
                                         switches, statusMessageStackView_})
        columnLayout->addWidget(view);
    columnLayout->addStretch(1);
    auto* scroll = named(new ScrollView, "columnScrollView");
    scroll->setContentView(column);

    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(16);
    layout->addWidget(scroll, 1);
    layout->addWidget(cancelButton_);

    // Tab follows the screen from top to bottom.
    setTabOrder({progressIndicator_, passwordEntryField_, passwordButton_, touchIDButton_, faceIDButton_,
                 dropBiometricsButton_, cpsSwitch_, mitmSwitch_, statusMessageButton1_, cancelButton_});
}

void AuthenticateViewController::applyTheme() {
    setBackgroundColor(*view(), themePrimaryColor());
    // The ring's inner disc takes the background colour so that it blends into the view.
    progressIndicator_->setCircleBackgroundColor(themePrimaryColor());
    progressIndicator_->setCircleColor(themeAccentColor());
    progressIndicator_->setTrackColor(themeControlColor());
    progressIndicator_->setPulsingColor(themeTextColor());
}

void AuthenticateViewController::setStaticTexts() {
    cpsLabel_->setText(Texts::SpoofingProtection());
    mitmLabel_->setText(Texts::MITMProtection());
    // The switches take the label texts as their accessible names, because the labels are separate
    // widgets beside them.
    cpsSwitch_->setAccessibleName(cpsLabel_->text());
    mitmSwitch_->setAccessibleName(mitmLabel_->text());
    dropBiometricsButton_->setTitle(Texts::UsePassword());
}

void AuthenticateViewController::resetProgressTexts() {
    // These are the ring's idle texts, restored after a failed or refused unlock.
    progressIndicator_->setActionLabelText(Texts::ToLogOn());
    progressIndicator_->setPercentageLabelText(Texts::Tap());
}

// Appearance.

void AuthenticateViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // This runs on every appearance; the nagged flag limits the reminder to one showing per login.
    checkRescueCodeReminder();
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
    // Asks the next render to move the focus onto the offered credential, once.
    focusCredentialOnRender_ = true;
    updateViewFromModel();
    // The observation tokens are held here and reset in viewWillDisappear, so each appearance has
    // exactly one set of keyboard and reachability observers.
    keyboardShowObservation_ = notificationCenter_.addObserver(
        keyboardWillShowNotification, [this](const Notification& note) { keyboardWillChange(note); });
    keyboardHideObservation_ = notificationCenter_.addObserver(
        keyboardWillHideNotification, [this](const Notification& note) { keyboardWillChange(note); });
    // Posted on the main queue by the application's monitor.
    reachabilityObservation_ =
        notificationCenter_.addObserver(QLatin1String(reachabilityChangedNotification),
                                        [this](const Notification&) { updateViewFromModel(); });
}

void AuthenticateViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
    keyboardShowObservation_.reset();
    keyboardHideObservation_.reset();
    reachabilityObservation_.reset();
}

void AuthenticateViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    dismissKeyboard();
    // Both entries are emptied once the screen is gone; the password field uses its own erase call
    // rather than clear.
    userNameEntryField_->clear();
    passwordEntryField_->erase();
}

void AuthenticateViewController::dismissKeyboard() {
    if (QWidget* focused = view()->focusWidget())
        focused->clearFocus();
}

void AuthenticateViewController::focusOfferedCredential() {
    QWidget* credential = nullptr;
    // The credentials are checked in screen order and the first visible one wins: the password
    // field, then Touch ID, then Face ID.
    if (passwordAuthStackView_->isVisibleTo(view()))
        credential = passwordEntryField_;
    else if (touchIDButton_->isVisibleTo(view()))
        credential = touchIDButton_;
    else if (faceIDButton_->isVisibleTo(view()))
        credential = faceIDButton_;
    // A disabled control is skipped, so the focus stays where it is while the model works.
    if (credential && credential->isEnabled())
        credential->setFocus(Qt::OtherFocusReason);
}

void AuthenticateViewController::keyboardWillChange(const Notification& note) {
    // The note is expected to carry a QVariantMap of keyboard info; any other payload, or a
    // missing or unconvertible end frame, leaves the margins unchanged.
    const auto* info = std::any_cast<QVariantMap>(&note.object);
    if (!info || !info->contains(keyboardFrameEndUserInfoKey))
        return;
    const QVariant frame = info->value(keyboardFrameEndUserInfoKey);
    if (!frame.canConvert<QRectF>())
        return;
    const QRectF end = frame.toRectF();
    const QWidget* window = view()->window();
    // Maps the keyboard's top edge from window coordinates into view coordinates.
    const QPointF top = view()->mapFrom(window, end.topLeft().toPoint());
    // This is the overlap in pixels. For a view whose bottom is at 599 and a keyboard top at 450,
    // 599 + 1 - 450 = 150 is added to the bottom margin. A top at or below the view gives 0 or
    // less, which the max clamps to no extra margin.
    bottomLayoutConstant_ = view()->rect().bottom() + 1 - qRound(top.y());
    view()->layout()->setContentsMargins(margin, margin, margin, margin + std::max(0, bottomLayoutConstant_));
}

// Rendering.

bool AuthenticateViewController::awaitsUnlock() const {
    // Idle and Ask are the states in which the engine waits for an unlock; with no model, nothing
    // is awaited.
    if (!model_)
        return false;
    const Kind kind = model_->state().kind();
    return kind == Kind::Idle || kind == Kind::Ask;
}

void AuthenticateViewController::updateViewFromModel() {
    // Rendering is queued on the main thread through the screen's reference instead of running
    // inline in the caller.
    const ScreenReference screen = reference();
    screen.asyncOnMain([](ViewController& self) { static_cast<AuthenticateViewController&>(self).render(); });
}

void AuthenticateViewController::render() {
    if (!model_)
        return;
    // Completion replaces the whole layout, so the credential and switch rendering is skipped.
    if (model_->state().kind() == Kind::Complete) {
        renderCompletion();
        return;
    }
    renderCredentials();
    renderSwitches();
    // Showing the buttons and the one-time focus are queued behind the rendering above;
    // std::exchange clears the flag so that the focus moves once per request.
    asyncOnMain(this, [this] {
        authButtonStackview_->show();
        if (std::exchange(focusCredentialOnRender_, false))
            focusOfferedCredential();
    });
    asyncOnMain(this, [this] { renderDomain(); });
}

void AuthenticateViewController::renderCredentials() {
    // Every credential control is hidden first, and the switch then shows only those for the
    // biometry on offer.
    passwordAuthStackView_->hide();
    for (const auto& button : credentialButtons_)
        button->hide();
    const bool working = model_->working();
    // For example, with Face ID on offer, the Face ID button and Use Password are shown and the
    // password field stays hidden.
    switch (model_->availableBiometryType()) {
    case Biometry::TouchID:
        touchIDButton_->setTitle(Texts::SignInWithTouchID());
        dropBiometricsButton_->show();
        touchIDButton_->show();
        break;
    case Biometry::FaceID:
    // Any other biometry reuses the Face ID button with a generic title.
    case Biometry::Other: {
        faceIDButton_->setTitle(model_->availableBiometryType() == Biometry::FaceID
                                    ? Texts::SignInWithFaceID()
                                    : Texts::SignInWithUnknownBiometric());
        dropBiometricsButton_->show();
        faceIDButton_->show();
        break;
    }
    case Biometry::None:
        passwordButton_->setTitle(Texts::SignInWithPassword());
        passwordEntryField_->setPlaceholderText(Texts::EnterPassword());
        // While the model works, the password field stays hidden and only its button is shown,
        // disabled below.
        passwordAuthStackView_->setVisible(!working);
        passwordButton_->show();
        break;
    }
    // Only while the engine waits for the user: a second start would send a second request.
    const bool enabled = !working && awaitsUnlock();
    // Before the controls give up the focus, which would move on to a switch.
    if (QWidget* focused = view()->window()->focusWidget();
        !enabled && focused && authButtonStackview_->isAncestorOf(focused))
        holdKeysOnTheRing();
    progressIndicator_->setTappable(enabled);
    for (const auto& button : credentialButtons_)
        button->setEnabled(enabled);
    passwordEntryField_->setEnabled(enabled);
}

void AuthenticateViewController::renderSwitches() {
    const TransactionStructure& transaction = model_->transactionStruct();
    // The switch shows on only for a login on the same device where the user has asked for the
    // protection.
    cpsSwitch_->setChecked(transaction.sameDevice && transaction.userRequestedCPSProtection);
    // On exactly when the requests keep the IP check.
    const auto options = transaction.clientOptions();
    const bool waived =
        std::find(options.begin(), options.end(), SQRLClientParameter::Option::noiptest) != options.end();
    mitmSwitch_->setChecked(!waived);
}

void AuthenticateViewController::renderDomain() {
    if (!model_)
        return;
    // An optional label is hidden when the model has no text for it, and emptied so that no
    // earlier text lingers.
    beforeAuthDomainLabel_->setVisible(model_->beforeAuthDomainLabel.has_value());
    beforeAuthDomainLabel_->setText(model_->beforeAuthDomainLabel.value_or(QString()));
    authDomainLabel_->setText(firstHost(*model_).value_or(localized("No Domain Available")));
    afterAuthDomainLabel_->setVisible(model_->afterAuthDomainLabel.has_value());
    afterAuthDomainLabel_->setText(model_->afterAuthDomainLabel.value_or(QString()));
}

// The site has signed the user in: the ring ends full under the completed state's text, and the
// status says so above the way back to the scanner. Nothing is left to unlock, switch or cancel.
void AuthenticateViewController::renderCompletion() {
    // Keeping at least one task draws a full ring even when completion comes with no unlock run: a
    // total of 0 becomes 1, and progress is set to 1 of 1.
    const int tasks = std::max(1, progressIndicator_->totalTasks());
    progressIndicator_->setTotalTasks(tasks);
    progressIndicator_->setProgress(static_cast<float>(tasks));
    authButtonStackview_->hide();
    switchStackView_->hide();
    cancelButton_->hide();
    authDomainStackview_->show();
    progressStackview_->show();
    // A site that did not know the identity keeps its notice: it says where the signup goes on.
    if (!siteDidNotKnowIdentity_)
        setStatusText(Texts::LoginComplete());
    statusMessageButton1_->setTitle(Texts::Done());
    statusMessageButton1_->show();
    statusMessageStackView_->show();
    renderDomain();
    // Once, from the ring where it rested during the work: Return or Space then leads back.
    if (!std::exchange(completionShown_, true))
        statusMessageButton1_->setFocus(Qt::OtherFocusReason);
}

void AuthenticateViewController::showStatusView() {
    // Set rather than flipped, so a second report during the same login keeps the status shown.
    authButtonStackview_->show();
    // The domain and the ring make room for the message and its button.
    authDomainStackview_->hide();
    progressStackview_->hide();
    statusMessageButton1_->show();
    statusMessageStackView_->show();
}

QString AuthenticateViewController::statusText() const {
    return statusText_;
}

void AuthenticateViewController::setStatusText(const QString& text) {
    // The text is stored as well as shown, so a text set before the view loads reaches
    // viewDidLoad; the label check covers that early case.
    statusText_ = text;
    if (statusMessageLabel_)
        statusMessageLabel_->setText(text);
}

// Switches.

void AuthenticateViewController::cpsToggleChanged() {
    if (!model_)
        return;
    // Writes straight into the model's transaction, tells the model's observers, and renders again
    // so that the switch shows the stored value.
    model_->transactionStruct().userRequestedCPSProtection = cpsSwitch_->isChecked();
    model_->notificationCenter().post(updatedName());
    updateViewFromModel();
}

void AuthenticateViewController::mitmToggleChanged() {
    if (!model_)
        return;
    model_->transactionStruct().userRequestedMITMProtection = mitmSwitch_->isChecked();
    model_->notificationCenter().post(updatedName());
    updateViewFromModel();
}

// Unlocking.

// While the ring shows the work, the focus rests on it, where keys do nothing: no key typed then
// reaches a switch or Cancel.
void AuthenticateViewController::holdKeysOnTheRing() {
    progressIndicator_->setTappable(false);
    progressIndicator_->setFocus(Qt::OtherFocusReason);
}

void AuthenticateViewController::startOfferedCredential() {
    // A tap is ignored unless the model is waiting for an unlock and no check is already running.
    if (!model_ || !awaitsUnlock() || model_->working())
        return;
    // Any biometry on offer takes precedence over the password field.
    if (model_->availableBiometryType() != Biometry::None) {
        startBiometricAuthentication();
        return;
    }
    // Without a typed password there is nothing to check yet: the user is taken to the field.
    if (passwordEntryField_->text().isEmpty()) {
        passwordEntryField_->setFocus(Qt::OtherFocusReason);
        return;
    }
    startPasswordAuthentication();
}

void AuthenticateViewController::startBiometricAuthentication() {
    // With no model, awaitsUnlock is false and nothing starts.
    if (!awaitsUnlock())
        return;
    holdKeysOnTheRing();
    authButtonStackview_->hide();
    // The biometric path counts as one task for the ring; the password path counts as two.
    progressIndicator_->setTotalTasks(1);
    Client& client = Client::shared();
    std::optional<SecureStorage> storage = client.secureStorage();
    // With no biometric-encrypted password on record, or no secure storage, the presence check is
    // skipped and the next operation starts directly.
    if (client.insecureStorage().biometricEncryptedDevelopedPassword() && storage) {
        // Asks for the person's presence; blocks until they answer.
        storage->unlockBiometricDevelopedPassword();
        const bool unlocked = storage->developedPassword.has_value();
        // storage is a local copy, so it is written back for the unlocked password to reach the
        // client.
        client.setSecureStorage(std::move(storage));
        if (!unlocked) {
            // A refused or unavailable check leaves the choice of credential to the user.
            returnToCredentials();
            return;
        }
    }
    model_->startNextOperation();
}

void AuthenticateViewController::startPasswordAuthentication() {
    if (!awaitsUnlock() || model_->working())
        return;
    holdKeysOnTheRing();
    authButtonStackview_->hide();
    progressIndicator_->setTotalTasks(2);
    // Taken out of the field once, into a buffer that wipes itself; a wrong password is typed again.
    std::optional<SecureBytes> password;
    // An empty field passes nullopt to the model instead of an empty secret.
    if (!passwordEntryField_->text().isEmpty())
        password = passwordEntryField_->takeSecret();
    // A strong copy of the model for the check, independent of model_ being replaced meanwhile.
    const std::shared_ptr<AuthenticateModel> model = model_;
    const auto check = Future<bool>::make([&](const Future<bool>::Resolver& resolver) {
        model->checkPassword(resolver, std::move(password), rootProgress_);
    });
    // The model resolves on the main thread.
    check->onSuccess([screen = QPointer(this), weak = std::weak_ptr(model)](const bool& unlocked) {
        if (screen && screen->model_ == weak.lock())
            screen->passwordCheckFinished(unlocked);
    });
}

void AuthenticateViewController::passwordCheckFinished(bool unlocked) {
    if (unlocked) {
        model_->startNextOperation();
        return;
    }
    // A wrong password shows a toast and brings the credential controls back for another try.
    Toast::show(Texts::IncorrectPasswordSupplied(), this);
    returnToCredentials();
}

void AuthenticateViewController::returnToCredentials() {
    // Empties the ring so the next try starts from zero; update repaints it with the reset values.
    progressIndicator_->setProgress(0);
    progressIndicator_->setLastval(0);
    progressIndicator_->setTotalTasks(0);
    progressIndicator_->update();
    authButtonStackview_->show();
    resetProgressTexts();
    // A rendering during the check hid the password stack; the typing goes on in the field.
    focusCredentialOnRender_ = true;
    updateViewFromModel();
}

void AuthenticateViewController::dropBiometricCreds() {
    if (!model_)
        return;
    // Rendering then reads the model's biometry again, and that decides which controls are shown.
    model_->dropBiometricCredentials();
    updateViewFromModel();
}

// Leaving.

void AuthenticateViewController::cancelAuthButtonAction() {
    // The login ends now, not when the last request in flight lets the model go.
    endTransaction();
    // The transaction ends first, then the developed password is forgotten, and only then is the
    // screen replaced.
    forgetDevelopedPassword();
    leaveToScanner();
}

void AuthenticateViewController::exitToQRScannerButtonAction() {
    // Try Again, Done and the error state all share Cancel's cleanup.
    cancelAuthButtonAction();
}

void AuthenticateViewController::leaveToScanner() {
    // When the view has no root container, the call does nothing.
    if (RootContainer* root = rootContainerFor(view()))
        root->transition(std::make_unique<QRScannerViewController>());
}

// The engine's callbacks.

void AuthenticateViewController::presentAsk(const std::vector<ASKParameter::ASKButton>& buttons) {
    // The alert is built on the main thread from a copy of the buttons.
    asyncOnMain(this, [this, buttons] {
        if (!model_)
            return;
        const QString title = Texts::QuestionFromServerAt() + QLatin1Char(' ') +
                              firstHost(*model_).value_or(localized("Unknown"));
        const std::optional<QString> message =
            buttons.empty() ? std::nullopt : std::optional(buttons.front().message);
        const bool serverButtons = buttons.size() > 1;
        QStringList actions;
        // At most two server answers are offered. For example, three buttons give the actions
        // [second, third], recorded as "1" or "2"; with only the message, a single OK is offered
        // instead.
        for (std::size_t i = 1; i < buttons.size() && i < 3; ++i)
            actions << buttons[i].message;
        if (!serverButtons)
            actions << Texts::OK();
        // The alert belongs to the window's root and may outlive this screen.
        const QPointer<AuthenticateViewController> screen(this);
        presentAlert(
            *this, title, message, actions, true,
            [screen, serverButtons, count = actions.size()](int index) {
                if (!screen)
                    return;
                // An index outside the offered actions counts as a cancel.
                if (index < 0 || index >= count)
                    return screen->cancelAuthButtonAction();
                // Server answers are recorded 1-based; the lone OK records "0".
                screen->recordAnswer(serverButtons ? QString::number(index + 1) : QStringLiteral("0"));
            },
            [screen] {
                // The second handler also cancels the login.
                if (screen)
                    screen->cancelAuthButtonAction();
            });
    });
}

void AuthenticateViewController::recordAnswer(const QString& rawValue) {
    if (!model_)
        return;
    // The raw string becomes the selected button, the model's observers are told, and the unlock
    // runs again.
    model_->transactionStruct().selectedButton = btnFromString(rawValue);
    model_->notificationCenter().post(updatedName());
    resumeAfterAnswer();
}

void AuthenticateViewController::resumeAfterAnswer() {
    // The engine forgot the developed password when it asked: the presence check restores it
    // from the biometric record, else the user gives the password again.
    if (model_->availableBiometryType() != Biometry::None) {
        startBiometricAuthentication();
        return;
    }
    returnToCredentials();
}

void AuthenticateViewController::showError(const std::exception_ptr& error) {
    asyncOnMain(this, [this, error] {
        // Each engine report switches to the status view first and then sets its text.
        showStatusView();
        setStatusText(localizedErrorDescription(error));
    });
}

void AuthenticateViewController::showUnhandledError(const std::exception_ptr& error) {
    asyncOnMain(this, [this, error] {
        showStatusView();
        // An unhandled error gets a prefix ahead of the same description that showError uses.
        setStatusText(Texts::UnhandledErrorPrefix() + localizedErrorDescription(error));
    });
}

void AuthenticateViewController::showStaleNut() {
    asyncOnMain(this, [this] {
        showStatusView();
        setStatusText(Texts::StaleNut());
    });
}

void AuthenticateViewController::showNotAssociated() {
    // The login goes on; the notice is shown beside the ring, with no button, as nothing failed.
    asyncOnMain(this, [this] {
        // Remembered so that completion keeps this notice instead of the generic success text.
        siteDidNotKnowIdentity_ = true;
        setStatusText(Texts::UnknownIdentityAtSite());
        statusMessageButton1_->hide();
        statusMessageStackView_->show();
    });
}

void AuthenticateViewController::authenticationDidFinish(const std::optional<QUrl>& url,
                                                         const std::optional<Browser>& browser) {
    // Rendering runs even when there is no URL, and that is how completion gets drawn.
    updateViewFromModel();
    if (!url)
        return;
    asyncOnMain(this, [this, url = *url, browser] {
        // A browser the engine named is used when given, otherwise the system's default handler.
        if (browser)
            openInBrowser(url, *browser);
        else
            BrowserOpener::shared().openWithSystem(url);
        // After the delay the screen goes back to the scanner, leaving the page to the browser.
        asyncAfterOnMain(this, returnDelay, [this] { leaveToScanner(); });
    });
}

// The rescue-code reminder.

void AuthenticateViewController::checkRescueCodeReminder() {
    // The reminder appears once per login: the nagged flag is set only after the reminder has been
    // presented.
    if (!model_ || model_->transactionStruct().nagged)
        return;
    // The weight first: reading the kept code asks for the person's presence.
    const int weight = rescueCodeReminderWeight(model_->transactionStruct().numAuths);
    // A weight of 0 or less means no reminder for this number of sign-ins.
    if (weight <= 0)
        return;
    // Reading the kept code blocks on the presence check, so it runs on a background queue and
    // returns to the main thread only when a code exists.
    DispatchQueue::global(QualityOfService::UserInitiated).async([screen = reference(), weight] {
        if (!readPersistedRescueCode())
            return;
        screen.asyncOnMain([weight](ViewController& self) {
            static_cast<AuthenticateViewController&>(self).presentRescueCodeReminder(weight);
        });
    });
}

void AuthenticateViewController::presentRescueCodeReminder(int weight) {
    // The flag is checked again because it may have been set while the background read ran.
    if (!model_ || model_->transactionStruct().nagged)
        return;
    std::unique_ptr<ViewController> scene =
        SceneRegistry::instantiateInitial(QStringLiteral("SelfDismissingNag"));
    auto* nag = qobject_cast<SelfDismissingNagViewController*>(scene.get());
    // A scene of another type from the registry is dropped, and no reminder is shown.
    if (!nag)
        return;
    // The same weight that decided whether to show the reminder sets the nag's imposed delay.
    nag->setImposedDelay(weight);
    nag->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
    nag->setModalTransitionStyle(ModalTransitionStyle::CoverVertical);
    auto* root = dynamic_cast<ViewController*>(rootContainerFor(view()));
    // The nag is presented from the top-most controller of the window's root, so it covers any
    // screen already presented over this one.
    ViewController* top = FirstScreenChooser::shared().topMostViewController(root ? root : this);
    if (!top)
        return;
    // The flag is set when the presentation completes, through a weak reference, so a model
    // released in the meantime is left alone.
    top->present(std::move(scene), true, [model = std::weak_ptr(model_)] {
        if (const auto held = model.lock()) {
            held->transactionStruct().nagged = true;
            held->notificationCenter().post(updatedName());
        }
    });
}

} // namespace signet
