#include "app/AppDelegate.h"

#include "app/InitialVCChooser.h"
#include "app/NoNetworkViewController.h"
#include "app/SettingsDefaults.h"
#include "app/SingleInstance.h"
#include "app/ZyRootViewController.h"
#include "keeping/Client.h"
#include "platform/net/ReachabilityProvider.h"
#include "platform/runtime/Logger.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"
#include "protocol/TransactionStructure.h"
#include "protocol/URLComponents.h"
#include "screens/SceneNames.h"
#include "screens/signin/SignInScreen.h"
#include "screens/tipjar/PaymentObserving.h"
#include "shared/LogCategories.h"
#include "shared/Reachability.h"
#include "uikit/ApplicationNotifications.h"
#include "uikit/NavigationController.h"
#include "uikit/SceneRegistry.h"
#include "uikit/Window.h"

#include <exception>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

namespace signet {

namespace {

// The starting size, before it is clipped to the screen's free area.
constexpr QSize kWindowSize(430, 800);

// Only std::exception is caught. A factory that throws yields null instead of ending the launch,
// and the handlers below check for null before touching the monitor.
std::shared_ptr<Reachability> makeReachability(const AppDelegate::ReachabilityFactory& factory) {
    try {
        return factory ? factory() : Reachability::create();
    } catch (const std::exception& error) {
        LogCategory::NetworkReashability().error(
            QStringLiteral("No reachability monitor, the network counts as reachable: ") +
            QString::fromUtf8(error.what()));
        return nullptr;
    }
}

// Compares the exact meta-object, so a subclass of NoNetworkViewController does not count. A null
// screen gives false.
bool isExactlyNoNetwork(const ViewController* screen) {
    return screen && screen->metaObject() == &NoNetworkViewController::staticMetaObject;
}

// Null when no window is key; the handlers below then present or dismiss nothing.
ViewController* topMostOfKeyWindow() {
    Window* window = Window::keyWindow();
    return window ? InitialVCChooser::topMostViewController(window->rootViewController()) : nullptr;
}

} // namespace

// The factory runs once, here; later activations reuse the same monitor.
AppDelegate::AppDelegate(ReachabilityFactory factory)
    : reachability_(makeReachability(factory)) {}

// The subscription goes first, so the observer's lambda, which captures this, is removed before
// the monitor is stopped.
AppDelegate::~AppDelegate() {
    reachabilitySubscription_.reset();
    if (reachability_)
        reachability_->stopNotifier();
}

void AppDelegate::attach(QGuiApplication& application) {
    connect(&application, &QGuiApplication::applicationStateChanged, this,
            &AppDelegate::applicationStateChanged);
    connect(&application, &QCoreApplication::aboutToQuit, this, &AppDelegate::applicationWillTerminate);
}

// Both connections use this as their context, so Qt drops them when the delegate is destroyed.
void AppDelegate::attach(SingleInstance& instance) {
    connect(&instance, &SingleInstance::linkReceived, this, [this](const QString& link) { openURL(link); });
    connect(&instance, &SingleInstance::raiseRequested, this, [this] {
        // A request that comes before didFinishLaunching has no window to raise and is dropped.
        if (!window_)
            return;
        window_->showNormal();
        window_->raise();
        window_->activateWindow();
        Logger("SingleInstance").info(QStringLiteral("Window raised for a later start"));
    });
}

void AppDelegate::applicationStateChanged(Qt::ApplicationState state) {
    // lastState_ starts as Inactive, so the first Active calls only applicationDidBecomeActive.
    // Hidden to Active calls applicationWillEnterForeground, then applicationDidBecomeActive.
    const Qt::ApplicationState previous = std::exchange(lastState_, state);
    const bool wasAway = previous == Qt::ApplicationHidden || previous == Qt::ApplicationSuspended;
    switch (state) {
    case Qt::ApplicationActive:
        if (wasAway)
            applicationWillEnterForeground();
        applicationDidBecomeActive();
        return;
    case Qt::ApplicationInactive:
        // Inactive coming from Hidden or Suspended calls nothing.
        if (previous == Qt::ApplicationActive)
            applicationWillResignActive();
        return;
    case Qt::ApplicationHidden:
    case Qt::ApplicationSuspended:
        if (previous == Qt::ApplicationActive)
            applicationWillResignActive();
        // Active to Hidden calls applicationWillResignActive, then applicationDidEnterBackground.
        // Hidden to Suspended calls neither, since the application was already away.
        if (!wasAway)
            applicationDidEnterBackground();
        return;
    }
}

bool AppDelegate::didFinishLaunching() {
    // The settings defaults are registered before any screen reads them.
    registerSettingsDefaults();
    window_ = std::make_unique<Window>();
    window_->setWindowTitle(QStringLiteral("Signet"));
    window_->setMinimumSize(minimumWindowSize);
    // No taller or wider than the screen leaves free, as on a laptop with 768 lines.
    const QScreen* screen = window_->screen();
    // Example: a 430×800 target on a screen with 1366×728 free becomes 430×728. expandedTo then
    // keeps at least 343×618, even when the free area is smaller.
    window_->resize(
        screen ? kWindowSize.boundedTo(screen->availableGeometry().size()).expandedTo(minimumWindowSize)
               : kWindowSize);
    window_->setRootViewController(std::make_unique<ZyRootViewController>());
    window_->makeKeyAndVisible();
    // The observer must be given before launch; one set later is not started here.
    if (paymentObserver_)
        paymentObserver_->startObserving();
    return true;
}

// Returns false for a link that sqrlURLComponents rejects, and otherwise the root's transition
// result.
bool AppDelegate::openURL(const QString& link, const std::optional<QString>& sourceApplication) {
    const Logger& log = LogCategory::URLOpen();
    log.info(QStringLiteral("source application = ") + sourceApplication.value_or(QStringLiteral("Unknown")));
    const std::optional<URLComponents> components = sqrlURLComponents(link);
    if (!components) {
        log.info(QStringLiteral("Invalid URL, Not Processing"));
        return false;
    }
    // The nut in the link is a login secret.
    log.info(QStringLiteral("Opened URL: ") + Logger::privateValue(components->toString(QUrl::FullyEncoded)));
    ZyRootViewController* root =
        window_ ? qobject_cast<ZyRootViewController*>(window_->rootViewController()) : nullptr;
    // qFatal ends the process, so openURL called before didFinishLaunching aborts the application.
    if (!root)
        qFatal("The window's root view controller must be the root container");
    // Without a stored identity, the link is dropped and the chooser's no-identity screen is shown
    // instead.
    if (!Client::shared().insecureStorage().defaultIdentity())
        return root->transition(InitialVCChooser::initialViewController(false));

    endShownTransactions();
    // The text as received: the site signs in only a first request that names its link as it
    // wrote it, capitals and escapes included.
    TransactionStructure transaction(link, true);
    // On a first run that finds an identity, the chooser gives the found-identity screen, not a
    // SignInScreen. The transaction is then discarded and that screen is shown without a model.
    std::unique_ptr<ViewController> screen = InitialVCChooser::initialViewController(true);
    if (auto* signIn = dynamic_cast<SignInScreen*>(screen.get())) {
        auto model = AuthenticateModel::make(std::move(transaction), NotificationCenter::defaultCenter(),
                                             signIn->modelDelegate());
        // Read before the model is moved into the screen. A null SQRLWWW counts as not serving.
        const bool serving = model->SQRLWWW() && model->SQRLWWW()->isRunning();
        signIn->setModel(std::move(model));
        if (!serving) {
            log.error(
                QStringLiteral("The loopback server is not running; the browser cannot follow this login"));
            signIn->showLoopbackServerUnavailable();
        }
    }
    return root->transition(std::move(screen));
}

// Only one login holds port 25519: the one on screen ends before the next one is built.
void AppDelegate::endShownTransactions() {
    // Reached only from openURL after its root check, so window_ is set. A root that is not the
    // container, or that shows no navigation, ends nothing.
    ZyRootViewController* root = qobject_cast<ZyRootViewController*>(window_->rootViewController());
    NavigationController* shown = root ? root->current() : nullptr;
    if (!shown)
        return;
    // Only the direct children of the current navigation are visited.
    for (ViewController* screen : shown->childViewControllers())
        if (auto* signIn = dynamic_cast<SignInScreen*>(screen))
            signIn->endTransaction();
}

void AppDelegate::applicationDidBecomeActive() {
    // Requested even without a monitor. The machine refuses changes outside its table.
    appLifecycle_.request(AppLifecycleState::Active);
    if (!reachability_)
        return;
    reachabilitySubscription_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(reachabilityChangedNotification),
        [this](const Notification& note) { reachabilityChanged(note); });
    // A failed start is only printed; the subscription stays in place.
    try {
        reachability_->startNotifier();
    } catch (const std::exception&) {
        QTextStream(stdout) << "could not start reachability notifier" << Qt::endl;
    }
}

void AppDelegate::applicationWillResignActive() {
    if (!reachability_)
        return;
    // While inactive, no reachability change covers or uncovers a screen.
    reachability_->stopNotifier();
    reachabilitySubscription_.reset();
}

void AppDelegate::applicationDidEnterBackground() {
    // Only Active and Background are requested here. After Active, the table admits only Inactive,
    // so this request is refused from Active.
    appLifecycle_.request(AppLifecycleState::Background);
}

void AppDelegate::applicationWillEnterForeground() {
    // Only posts the notification; the life-cycle state is left as it is.
    NotificationCenter::defaultCenter().post(applicationWillEnterForegroundNotification);
}

void AppDelegate::applicationWillTerminate() {
    // The counterpart of the start in didFinishLaunching.
    if (paymentObserver_)
        paymentObserver_->stopObserving();
}

void AppDelegate::reachabilityChanged(const Notification& note) {
    // A pointer any_cast gives null when the object is not a Reachability*. Notifications from
    // other monitors are ignored as well.
    const auto* monitor = std::any_cast<Reachability*>(&note.object);
    if (!monitor || *monitor != reachability_.get())
        return;
    const Logger& log = LogCategory::NetworkReashability();
    if (reachability_->connection() == Connection::Unavailable) {
        std::unique_ptr<ViewController> cover = SceneRegistry::instantiate(
            QLatin1String(SceneNames::mainBoard), QLatin1String(SceneNames::noNetwork));
        // The cover is presented animated on the top-most screen. A no-network screen already on
        // top is not covered again.
        if (ViewController* top = topMostOfKeyWindow(); top && !isExactlyNoNetwork(top))
            top->present(std::move(cover), true);
        log.info(QStringLiteral("Network is Not Reachable"));
        return;
    }
    log.info(QStringLiteral("Network is reachable via ") + reachability_->connectionText());
    // Dismisses only when the top-most screen is exactly the cover. If something has been
    // presented over it, the cover stays.
    if (ViewController* top = topMostOfKeyWindow(); isExactlyNoNetwork(top))
        top->dismiss(true);
}

} // namespace signet
