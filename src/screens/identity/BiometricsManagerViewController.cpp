/*
 * Builds a black screen with a prompt, a picture of the device's kind of biometric check, a switch
 * and a Done button, and keeps them in step with the BiometricsManager model. loadView makes the
 * widgets, and viewDidLoad styles and connects them. refresh runs on load, on each appearance and
 * after every switch change; it leaves without animation when the user was prompted before or the
 * device cannot check biometrics. Otherwise it sets the switch from the stored preference and the
 * picture and prompt from the biometry type. Done hands control to the delegate when there is one
 * and otherwise dismisses the screen.
 */
#include "screens/identity/BiometricsManagerViewController.h"

#include "platform/presence/AuthenticationContext.h"
#include "platform/presence/UserPresence.h"
#include "platform/runtime/Logger.h"
#include "screens/identity/AspectFitImageView.h"
#include "screens/identity/BiometricsManagerDelegateProtocol.h"
#include "uikit/Button.h"
#include "uikit/ViewStyle.h"
#include "widgets/ImageAsset.h"

#include <QLabel>
#include <QVBoxLayout>

namespace signet {

namespace {

// One logger, made on first use and shared by every call.
const Logger& log() {
    static const Logger logger("BiometricsManagerViewController");
    return logger;
}

// Fixed texts, spelled so.
QString promptText(BiometryType type) {
    switch (type) {
    case BiometryType::None:
        return QStringLiteral("Biometrics Not Availaible?");
    case BiometryType::TouchID:
        return QStringLiteral("Enable Touch ID?");
    case BiometryType::FaceID:
        return QStringLiteral("Enable Face ID?");
    }
    // Reached only for a value outside the three named enumerators.
    return QStringLiteral("Enable Unknown Biometric?");
}

} // namespace

BiometricsManagerViewController::BiometricsManagerViewController(std::shared_ptr<UserPresence> presence)
    : presence_(std::move(presence)) {}

BiometricsManagerViewController::~BiometricsManagerViewController() = default;

// Falls back to the shared authority on first use and keeps it, so later calls reach the same one.
UserPresence& BiometricsManagerViewController::presence() {
    if (!presence_)
        presence_ = UserPresence::shared();
    return *presence_;
}

void BiometricsManagerViewController::loadView() {
    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(20);
    promptLabel_ = new QLabel;
    promptLabel_->setObjectName(QStringLiteral("promptLabel"));
    promptLabel_->setAlignment(Qt::AlignCenter);
    promptLabel_->setTextFormat(Qt::PlainText);
    biometryTypeImageView_ = new AspectFitImageView;
    biometryTypeImageView_->setObjectName(QStringLiteral("biometryTypeImageView"));
    biometryTypeImageView_->setMinimumSize(96, 96);
    biometricsToggle_ = new Switch;
    biometricsToggle_->setObjectName(QStringLiteral("biometricsToggle"));
    dismissButton_ = new Button;
    dismissButton_->setObjectName(QStringLiteral("dismissButton"));
    dismissButton_->setTitle(QStringLiteral("Done"));
    layout->addStretch();
    layout->addWidget(promptLabel_);
    layout->addWidget(biometryTypeImageView_, 0, Qt::AlignCenter);
    layout->addWidget(biometricsToggle_, 0, Qt::AlignCenter);
    layout->addWidget(dismissButton_, 0, Qt::AlignCenter);
    layout->addStretch();
    setView(root);
}

void BiometricsManagerViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setBackgroundColor(*view(), Qt::black);
    QPalette palette = promptLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    promptLabel_->setPalette(palette);
    dismissButton_->setTitleColor(Qt::white);
    // A light grey cannot carry white text; this grey carries it at about 6:1.
    dismissButton_->setBackgroundColor(QColor(99, 99, 102));
    dismissButton_->setContentEdgeInsets(EdgeInsets{10, 28, 10, 28});
    // clicked fires on user clicks, not on setChecked in refresh, so refreshing the switch does
    // not toggle the preference a second time.
    connect(biometricsToggle_, &QAbstractButton::clicked, this,
            &BiometricsManagerViewController::switchHasChanged);
    connect(dismissButton_, &QAbstractButton::clicked, this, &BiometricsManagerViewController::dismissme);
    refresh();
}

void BiometricsManagerViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    refresh();
}

void BiometricsManagerViewController::refresh() {
    // Checked before the device's ability, so a user who was already asked never sees the screen
    // again, whatever the device.
    if (model.promptedUserBefore()) {
        log().info(QStringLiteral("Exiting to avoid re prompting user to enable biometrics"));
        dismiss(false);
        return;
    }
    // Uses presence_ when it is set and the shared authority otherwise, without storing it the way
    // presence() does.
    AuthenticationContext context(presence_ ? presence_ : UserPresence::shared());
    if (!context.canEvaluatePolicy(AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics)) {
        log().info(QStringLiteral("Exiting on devices that do not support biometrics"));
        dismiss(false);
        return;
    }
    // The switch mirrors the stored preference rather than keeping its own last state.
    biometricsToggle_->setChecked(model.userWantsBiometrics());
    const BiometryType type = presence().biometryType();
    biometryTypeImageView_->setImage(
        imageFromData(BiometricsManager::biometryTypeImage(static_cast<int>(type))));
    promptLabel_->setText(promptText(type));
    // The switch has no label of its own, so it takes the prompt's text as its accessible name.
    biometricsToggle_->setAccessibleName(promptLabel_->text());
}

void BiometricsManagerViewController::switchHasChanged() {
    // The model owns the preference; refresh then reads it back into the switch and the prompt.
    model.toggleUserWantsBiometrics();
    refresh();
}

void BiometricsManagerViewController::dismissme() {
    // With a delegate, the screen does not dismiss itself and leaves that to the delegate.
    if (delegate) {
        delegate->biometricsManagerDidFinish();
        return;
    }
    dismiss(true);
}

} // namespace signet
