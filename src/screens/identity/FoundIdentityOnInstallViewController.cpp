/*
 * Builds the found-identity screen as a vertical stack of a logo, an explanation, a red Delete
 * button and an optional Yes button, pinned to the bottom of a view in the theme colour. Delete
 * asks first. Confirming empties the stored identity list, drops the biometric record and the kept
 * rescue code, and only then moves on. Yes, or the alert's cancel answer, moves on at once. Moving
 * on replaces the root with whatever FirstScreenChooser picks for the state that is left.
 */
#include "screens/identity/FoundIdentityOnInstallViewController.h"

#include "keeping/Client.h"
#include "keeping/PersistedRescueCode.h"
#include "screens/identity/OnboardingLayout_p.h"
#include "shared/LocalizedTexts.h"
#include "uikit/AlertController.h"
#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"
#include "widgets/AlertPresenter.h"
#include "widgets/FirstScreenChooser.h"
#include "widgets/ImageAsset.h"
#include "widgets/RootContainer.h"
#include "widgets/Theme.h"
#include "widgets/ZySQRLBaseUIButton.h"
#include "widgets/ZyTextView.h"

#include <algorithm>
#include <QPixmap>

namespace signet {

namespace {

// The platform's red is too light to carry white text, and red text is unreadable on the control
// colour; this red carries white text at about 6:1.
const QColor kDestructiveColor(190, 30, 36);

// Empties the stored list and drops what only unlocks the deleted identities: the biometric
// record and the kept rescue code. False when the emptied list could not be written; then the
// rest stays, since the identities are still in the keychain.
bool deleteStoredIdentities() {
    // The lambda runs inside modifyInsecureStorage, whose result is taken as whether the emptied
    // list was stored. A failed setIdentities returns before the biometric record is touched.
    const bool listWritten = Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
        if (!storage.setIdentities({}))
            return false;
        (void)storage.setBiometricEncryptedDevelopedPassword(std::nullopt);
        return true;
    });
    if (!listWritten)
        return false;
    (void)InsecureStorage::removeKeychainItem(PersistedRescueCode::kAccount);
    return true;
}

} // namespace

FoundIdentityOnInstallViewController::FoundIdentityOnInstallViewController()
    : image(imageAsset(QStringLiteral("backup-footer-logo")))
    , text(Texts::FoundIDAtInstall())
    , dismissButtonText(Texts::Yes()) {}

FoundIdentityOnInstallViewController::~FoundIdentityOnInstallViewController() = default;

void FoundIdentityOnInstallViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());

    auto* imageView = new QLabel;
    imageView->setObjectName(QStringLiteral("imageView"));
    imageView->setAlignment(Qt::AlignCenter);
    imageView_ = imageView;
    stackView()->addArrangedSubview(imageView);

    auto* textView = new ZyTextView;
    textView->setObjectName(QStringLiteral("textView"));
    restyleOnboardingTextView(*textView);
    textView->setText(text);
    stackView()->addArrangedSubview(textView);

    auto* deleteButton = new ZySQRLBaseUIButton;
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    deleteButton->setTitle(Texts::Delete());
    deleteButton->setTitleColor(themeTextColor());
    deleteButton->setBackgroundColor(kDestructiveColor);
    connect(deleteButton, &Button::clicked, this, &FoundIdentityOnInstallViewController::deleteMe);
    stackView()->addArrangedSubview(deleteButton);

    // Read once, when the view loads, so it must be cleared before then. Without it, only Delete
    // and its cancel answer lead on.
    if (hasDismissButton) {
        auto* yes = new ZySQRLBaseUIButton;
        yes->setObjectName(QStringLiteral("dismissButton"));
        yes->setTitle(dismissButtonText);
        connect(yes, &Button::clicked, this, &FoundIdentityOnInstallViewController::dismissMe);
        stackView()->addArrangedSubview(yes);
    }
    pinStackViewToBottom(*view(), *stackView(), 20);
    sizeImageToView();
}

void FoundIdentityOnInstallViewController::viewDidLayoutSubviews() {
    ZySQRLBaseViewController::viewDidLayoutSubviews();
    sizeImageToView();
}

// Half the smaller side of the view as it is laid out: when it loads, the view does not have the
// size it is shown at yet.
void FoundIdentityOnInstallViewController::sizeImageToView() {
    if (!imageView_)
        return;
    // Example: a 600 by 400 view gives 200, so the label is 200 high and the logo is scaled to fit
    // 200 by 200, keeping its proportions.
    const int side = std::min(view()->width(), view()->height()) / 2;
    // imageSide_ starts at -1, so the first call always sizes the image. Later layout passes at
    // the same size skip the rescale.
    if (side == imageSide_)
        return;
    imageSide_ = side;
    imageView_->setFixedHeight(side);
    // A zero-sized view still fixes the height at 0 but sets no pixmap, since there is no side to
    // scale to.
    if (!image.isNull() && side > 0)
        imageView_->setPixmap(
            QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void FoundIdentityOnInstallViewController::viewWillAppear(bool animated) {
    ZySQRLBaseViewController::viewWillAppear(animated);
    // The bar is hidden only while this screen shows and is given back in viewWillDisappear, so
    // later screens on the stack keep it.
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void FoundIdentityOnInstallViewController::viewWillDisappear(bool animated) {
    ZySQRLBaseViewController::viewWillDisappear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void FoundIdentityOnInstallViewController::dismissMe() {
    showFirstScreen();
}

void FoundIdentityOnInstallViewController::deleteMe() {
    auto alert = std::make_unique<AlertController>(Texts::Delete(), Texts::IDDeleteConfirmation());
    // The alert's actions may run after this controller is gone. The QPointer makes them do
    // nothing then.
    QPointer<FoundIdentityOnInstallViewController> self(this);
    alert->addAction(AlertAction{Texts::Delete(), AlertActionStyle::Destructive, [self] {
                                     if (self)
                                         self->deleteConfirmed();
                                 }});
    alert->addAction(AlertAction{Texts::BackupYourID(), AlertActionStyle::Cancel, [self] {
                                     if (self)
                                         self->showFirstScreen();
                                 }});
    AlertController* shown = alert.get();
    present(std::move(alert), true);
    // Button 1 is focused only when present left this alert as the presented screen.
    if (presentedViewController() == shown)
        shown->buttonAt(1)->setFocus();
}

void FoundIdentityOnInstallViewController::deleteConfirmed() {
    // On a failed write the screen stays, so the user can try again or keep the identities.
    if (!deleteStoredIdentities()) {
        presentAlert(*this, Texts::Error(), Texts::SaveFailed(), {Texts::OK()}, false);
        return;
    }
    showFirstScreen();
}

void FoundIdentityOnInstallViewController::showFirstScreen() {
    // When no root container is found, nothing happens.
    if (RootContainer* root = rootContainerFor(viewIfLoaded()))
        root->transition(FirstScreenChooser::shared().initialViewController(false));
}

} // namespace signet
