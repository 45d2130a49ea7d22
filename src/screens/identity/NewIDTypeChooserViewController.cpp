/*
 * Builds the screen that offers two choices, import an identity from a QR code or generate a new
 * one, as two buttons in the base controller's stack view, centred in the window. viewDidLoad
 * makes its steps in a fixed order: it queues the one-time help pager, adds the import button and
 * then the generate button, so import sits above generate, and lays them out last. A tap on import
 * pushes the QR scanner. A tap on generate makes a fresh coordinator and pushes the rescue-code
 * screen wired to it. The navigation bar is hidden while the screen shows and is shown again when
 * it leaves.
 */
#include "screens/identity/NewIDTypeChooserViewController.h"

#include "platform/runtime/Bundle.h"
#include "screens/identity/NewIDCoordinator.h"
#include "screens/identity/NewRescueCodeViewController.h"
#include "screens/identity/Onboarding.h"
#include "screens/identity/OnboardingSecurityLevelPageViewController.h"
#include "screens/identity/ZyOnboardingPageViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "uikit/MainThread.h"
#include "uikit/NavigationController.h"
#include "widgets/ImageAsset.h"
#include "widgets/Theme.h"
#include "widgets/ZySQRLBaseUIButton.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace signet {

namespace {

// Passed to the bundle's localizedString as the key, so editing this wording also changes which
// entry is looked up.
const QString kHelpText = QStringLiteral("You can choose to create a new ID or you can import your ID from "
                                         "another device.  You only need one SQRL ID "
                                         "for life so dont create another if you already have one");

// The most the stack view of choices may widen to. pinStackView applies it.
constexpr int kChoicesWidth = 420;
// Far above the margins' stretch, so the choices take their whole width before the margins grow.
constexpr int kWideStretch = 1000;

// The button is made without a parent. Each caller adds it to the stack view straight away, and
// its title is looked up by the given key.
ZySQRLBaseUIButton* makeButton(const QString& name, const QString& titleKey) {
    auto* button = new ZySQRLBaseUIButton;
    button->setObjectName(name);
    button->setTitle(Bundle::main().localizedString(titleKey));
    // The padding of the theme's other buttons, so both choices are large enough to hit.
    button->setContentEdgeInsets(buttonStyle().contentInsets);
    return button;
}

// The pages go into pageStack in this order: the security-level page with the question-mark image
// first, then the help page, which carries the eye image, the localized help text and the dismiss
// button.
std::unique_ptr<ZyOnboardingPageViewController> makeHelpPager() {
    auto pager = std::make_unique<ZyOnboardingPageViewController>(PageTransitionStyle::Scroll,
                                                                  PageNavigationOrientation::Horizontal);
    auto security = std::make_unique<OnboardingSecurityLevelPageViewController>();
    security->image = imageAsset(QStringLiteral("questionmark"));
    auto help = std::make_unique<ZyOnboardingPageViewPageViewController>();
    help->image = imageAsset(QStringLiteral("eye"));
    help->text = Bundle::main().localizedString(kHelpText);
    help->hasDismissButton = true;
    pager->pageStack.push_back(std::move(security));
    pager->pageStack.push_back(std::move(help));
    return pager;
}

} // namespace

NewIDTypeChooserViewController::NewIDTypeChooserViewController() = default;
NewIDTypeChooserViewController::~NewIDTypeChooserViewController() = default;

// showHelpOnce only queues the push, so both buttons and the layout are built before the pager is
// pushed on top.
void NewIDTypeChooserViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    showHelpOnce();
    addImportButton();
    addGenerateButton();
    pinStackView();
}

void NewIDTypeChooserViewController::viewWillAppear(bool animated) {
    ZySQRLBaseViewController::viewWillAppear(animated);
    // The bar is hidden only when this screen sits in a navigation stack. viewWillDisappear undoes
    // it with the same test.
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, animated);
}

void NewIDTypeChooserViewController::viewWillDisappear(bool animated) {
    ZySQRLBaseViewController::viewWillDisappear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

// The two choices are all the screen offers, so they sit together in its middle, no wider than a
// comfortable reading width, rather than along the bottom of an empty window.
void NewIDTypeChooserViewController::pinStackView() {
    // The stretches above and below the row centre it vertically. In the row, the 1000 against 1
    // makes the stack take the width first, up to kChoicesWidth, and the side stretches share the
    // rest. Example: a window 1000 wide less the 20 of margins leaves 980, the stack stops at 420,
    // and each side gets 280.
    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(10, 10, 10, 10);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(stackView(), kWideStretch);
    row->addStretch(1);
    stackView()->setMaximumWidth(kChoicesWidth);
    layout->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
}

void NewIDTypeChooserViewController::addImportButton() {
    ZySQRLBaseUIButton* button =
        makeButton(QStringLiteral("importButton"), QStringLiteral("Import ID from QR Code"));
    // Wired to the scan path, which does nothing when there is no navigation controller.
    connect(button, &Button::clicked, this, &NewIDTypeChooserViewController::doScan);
    stackView()->addArrangedSubview(button);
}

void NewIDTypeChooserViewController::addGenerateButton() {
    ZySQRLBaseUIButton* button =
        makeButton(QStringLiteral("generateButton"), QStringLiteral("Generate a new ID"));
    connect(button, &Button::clicked, this, &NewIDTypeChooserViewController::doGenerate);
    stackView()->addArrangedSubview(button);
}

// The preference is written before the pager is pushed, so quitting while it shows does not
// bring it back.
void NewIDTypeChooserViewController::showHelpOnce() {
    // Once the flag is true, the pager is never pushed again on this installation.
    if (Onboarding::boolValue(Onboarding::BoolDefaultKey::NewIDTypeChooserViewControllerHelp))
        return;
    Onboarding::set(true, Onboarding::BoolDefaultKey::NewIDTypeChooserViewControllerHelp);
    // The push is deferred to a later turn of the main loop, after this viewDidLoad has returned.
    // It is skipped if there is then no navigation controller.
    asyncOnMain(this, [this] {
        if (NavigationController* navigation = navigationController())
            navigation->pushViewController(makeHelpPager(), true);
    });
}

void NewIDTypeChooserViewController::doScan() {
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(std::make_unique<QRScannerViewController>(), true);
}

void NewIDTypeChooserViewController::doGenerate() {
    NavigationController* navigation = navigationController();
    // Each tap replaces the previous coordinator. The rescue-code screen holds it only weakly, so
    // this member is what keeps it alive. It is made even when navigation is null, and is then
    // handed a null navigation controller.
    coordinator = std::make_shared<NewIDCoordinator>(navigation);
    auto screen = std::make_unique<NewRescueCodeViewController>();
    screen->setCoordinator(coordinator);
    if (navigation)
        navigation->pushViewController(std::move(screen), true);
}

} // namespace signet
