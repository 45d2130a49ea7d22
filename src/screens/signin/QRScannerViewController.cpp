/*
 * Routes what the camera sees and moves the app on from the scanner. Each photo's codes are copied
 * out of the library's types in didFindCodes, queued to the main thread, and classified in
 * handleCodes through ScannedCodeRoute. Most routes end in a toast. An import or a login sets
 * transitionStarted_ and leads to a root-container transition, either at once (startLogin) or
 * after returnDelay (showLater). showLater re-checks that this scanner is still the shown screen,
 * so a delayed transition never replaces a screen the user has moved to since.
 */
#include "screens/signin/QRScannerViewController.h"

#include "identity/S4Identity.h"
#include "keeping/Client.h"
#include "platform/runtime/Bundle.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"
#include "protocol/URLComponents.h"
#include "screens/signin/ScannedCodeRoute.h"
#include "screens/signin/SignInScreen.h"
#include "shared/LocalizedTexts.h"
#include "uikit/BarButtonItem.h"
#include "uikit/MainThread.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/SceneRegistry.h"
#include "uikit/StackView.h"
#include "uikit/ViewStyle.h"
#include "uikit/Window.h"
#include "widgets/FirstScreenChooser.h"
#include "widgets/ImageAsset.h"
#include "widgets/RootContainer.h"
#include "widgets/Theme.h"
#include "widgets/Toast.h"

#include <chrono>
#include <QLayout>
#include <QVBoxLayout>

namespace signet {

namespace {

using namespace std::chrono_literals;

// The wait before a delayed transition, long enough for the toast shown just before it to be read.
constexpr auto returnDelay = 3000ms;

// Texts looked up in the application's own bundle, the main bundle when none has its identifier.
QString applicationText(const char* key) {
    // The key is looked up in this bundle when it is installed, and in the main bundle when it is
    // not.
    const Bundle* bundle = Bundle::withIdentifier(QStringLiteral("com.brackenmoor.signet1"));
    return (bundle ? *bundle : Bundle::main()).localizedString(QLatin1String(key));
}

} // namespace

QRScannerViewController::QRScannerViewController() = default;

QRScannerViewController::~QRScannerViewController() = default;

void QRScannerViewController::viewDidLoad() {
    OcelotViewController::viewDidLoad();
    // The scanner library reports its results to this object through didFindCodes.
    setDelegate(this);
    setupView();
}

void QRScannerViewController::setupView() {
    // The navigation bar is shown again; a screen pushed from here or replaced before may have
    // hidden it.
    setBackgroundColor(*view(), themePrimaryColor());
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, false);
    styleNavigationBar();
    addTipJarButton();
    addSettingsButton();
    layoutStackView();
}

void QRScannerViewController::styleNavigationBar() {
    if (NavigationController* navigation = navigationController())
        applyStyle(navigation->navigationBar(), navigationBarStyle());
}

void QRScannerViewController::addTipJarButton() {
    auto item = std::make_unique<BarButtonItem>(QStringLiteral("Tip Jar"), BarButtonItemStyle::Plain);
    item->setObjectName(QStringLiteral("tipJarButton"));
    item->setTitleFont(themeFont());
    item->setImage(iconAsset(QStringLiteral("giftcard.fill")));
    connect(item.get(), &BarButtonItem::triggered, this, [this] { showTipJarVC(); });
    navigationItem().setLeftBarButtonItem(std::move(item));
}

void QRScannerViewController::addSettingsButton() {
    auto item = std::make_unique<BarButtonItem>(QStringLiteral("\u2699"), BarButtonItemStyle::Plain);
    item->setObjectName(QStringLiteral("settingsButton"));
    item->setTitleFont(fontWithSize(QFont(QStringLiteral("Avenir Next")), 27));
    item->setImage(iconAsset(QStringLiteral("gearshape.fill")));
    connect(item.get(), &BarButtonItem::triggered, this, [this] { showSettingsVC(); });
    navigationItem().setRightBarButtonItem(std::move(item));
}

void QRScannerViewController::layoutStackView() {
    // Pinned to the leading and top edges and centred, the column spans the whole view.
    if (QLayout* layout = view()->layout()) {
        // With no margins and an empty alignment, the stack view fills its layout cell instead of
        // sitting at its preferred size.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setAlignment(stackView(), Qt::Alignment());
    }
}

void QRScannerViewController::showSettingsVC() {
    pushScene(QStringLiteral("IdentityAdminTabBarController"));
}

void QRScannerViewController::showTipJarVC() {
    pushScene(QStringLiteral("TipJarViewController"));
}

// Does nothing when there is no navigation controller, or when the Main board has no scene of that
// name.
void QRScannerViewController::pushScene(const QString& scene) {
    NavigationController* navigation = navigationController();
    const QString board = QStringLiteral("Main");
    if (!navigation || !SceneRegistry::hasScene(board, scene))
        return;
    navigation->pushViewController(SceneRegistry::instantiate(board, scene), true);
}

void QRScannerViewController::didFindCodes(
    const std::optional<std::vector<ocelot::QRCodeWithBinaryDetail>>& codes) {
    // A missing result list becomes an empty vector, which handleCodes reports as no code found.
    // The codes are copied, so the queued work does not depend on the library's objects.
    std::vector<ScannedCode> scanned;
    for (const auto& code : codes.value_or(std::vector<ocelot::QRCodeWithBinaryDetail>{}))
        scanned.push_back({code.data(), code.string()});
    // The library reports on the main thread; queued all the same, as the screen work may replace
    // this screen.
    asyncOnMain(this, [this, scanned = std::move(scanned)] { handleCodes(scanned); });
}

void QRScannerViewController::handleCodes(const std::vector<ScannedCode>& codes) {
    // Two quick taps must not build two logins competing for the loopback port.
    if (transitionStarted_)
        return;
    const ScannedCodeRoute route = ScannedCodeRoute::of(codes);
    switch (route.kind) {
    case ScannedCodeRoute::Kind::NoCode:
        Toast::show(Texts::NoQRCodeRecognised(), this);
        return;
    case ScannedCodeRoute::Kind::SeveralCodes:
        Toast::show(Texts::MultipleQRCodesDetected(), this);
        return;
    case ScannedCodeRoute::Kind::ImportIdentity:
        importIdentity(*route.identity);
        return;
    case ScannedCodeRoute::Kind::RescueCodeOnlyIdentity:
        Toast::show(Texts::RescueCodeOnlyImportNotSupported(), this);
        return;
    case ScannedCodeRoute::Kind::UnrecognisedData:
        Toast::show(Texts::UnrecognisedDataInQRCode(), this);
        return;
    case ScannedCodeRoute::Kind::InvalidLink:
        Toast::show(applicationText("Invalid URL, Not Processing"), this);
        return;
    case ScannedCodeRoute::Kind::SignIn:
        break;
    }
    // A login needs a default identity. Without one, the user is told and, after returnDelay, sent
    // to the chooser's first screen. transitionStarted_ stays false here, so a later scan still
    // works, and if that scan starts a transition, the delayed one is dropped.
    if (Client::shared().insecureStorage().defaultIdentity()) {
        startLogin(*route.link);
        return;
    }
    Toast::show(applicationText("You need to create an ID first"), this);
    showLater(std::make_shared<std::unique_ptr<ViewController>>(
                  FirstScreenChooser::shared().initialViewController(false)),
              true);
}

void QRScannerViewController::importIdentity(const S4Identity& identity) {
    // Reported as imported only once the identity list was written; memory, which would keep
    // what the keychain refused, goes back to what it held.
    const InsecureStorage before = Client::shared().insecureStorage();
    if (!Client::shared().save(identity)) {
        Client::shared().setInsecureStorage(before);
        Toast::show(applicationText("The ID could not be saved, Try Again"), this);
        return;
    }
    Toast::show(Texts::IDSuccessfullyImported(), this);
    // Set before the delayed call, so that scans within the next three seconds are ignored. The
    // delayed call is made with unlessTransitionStarted false, because this same flag would
    // otherwise cancel it.
    transitionStarted_ = true;
    // After the toast, a new scanner takes this one's place.
    showLater(std::make_shared<std::unique_ptr<ViewController>>(std::make_unique<QRScannerViewController>()),
              false);
}

void QRScannerViewController::startLogin(const QString& linkText) {
    // When there is no screen or no root container, the method returns before setting
    // transitionStarted_, so another scan can try again.
    std::unique_ptr<ViewController> screen = FirstScreenChooser::shared().initialViewController(true);
    RootContainer* root = rootContainerFor(view());
    if (!screen || !root)
        return;
    transitionStarted_ = true;
    // The chooser may give another screen (a first launch): it is shown without a login.
    auto* signIn = dynamic_cast<SignInScreen*>(screen.get());
    if (!signIn) {
        root->transition(std::move(screen));
        return;
    }
    // The model is given the screen's weak delegate and is handed to the screen before the screen
    // is shown. The screen then owns it.
    auto model = AuthenticateModel::make(TransactionStructure(linkText, false),
                                         NotificationCenter::defaultCenter(), signIn->modelDelegate());
    const bool serving = model->SQRLWWW() && model->SQRLWWW()->isRunning();
    signIn->setModel(std::move(model));
    // When the loopback web server is missing or not running, the screen is told before it
    // appears, and the login goes ahead without it.
    if (!serving)
        signIn->showLoopbackServerUnavailable();
    root->transition(std::move(screen));
}

// The holder is shared so that the lambda can be copied while the move-only screen inside it is
// still moved out only once.
void QRScannerViewController::showLater(std::shared_ptr<std::unique_ptr<ViewController>> screen,
                                        bool unlessTransitionStarted) {
    asyncAfterOnMain(this, returnDelay, [this, screen, unlessTransitionStarted] {
        if (unlessTransitionStarted && transitionStarted_)
            return;
        // An empty holder, such as when the chooser returned no screen, is skipped.
        if (!isShownScreen() || !*screen)
            return;
        if (RootContainer* root = rootContainerFor(view()))
            root->transition(std::move(*screen));
    });
}

// The scanner counts as shown when its navigation controller is the root's current screen, the
// scanner is on top of it, and nothing is presented over it. Before the view is loaded, no root is
// found, so the result is false.
bool QRScannerViewController::isShownScreen() const {
    const RootContainer* root = rootContainerFor(viewIfLoaded());
    const NavigationController* navigation = navigationController();
    return root && navigation && root->current() == navigation && navigation->topViewController() == this &&
           !navigation->presentedViewController();
}

} // namespace signet
