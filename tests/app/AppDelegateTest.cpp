/*
 * Drives the application delegate from start to finish: launch, link handling, swapping screens,
 * reachability, and lifecycle callbacks. Each test starts as a returning user with a stored
 * identity and a fake reachability provider shared with the delegate's factory, so a test can
 * change the network whenever it likes. Cleanup destroys the delegate, runs deferred deletions and
 * only then checks that the local SQRL port is free, so each test must leave no webserver behind.
 * root() and shown() follow the window's root controller down to the top of its current navigation
 * stack.
 */
#include "app/AppDelegate.h"
#include "app/InitialVCChooser.h"
#include "app/ZyRootViewController.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "platform/runtime/Logger.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"
#include "screens/identity/Onboarding.h"
#include "screens/signin/SignInScreen.h"
#include "screens/tipjar/PaymentObserving.h"
#include "shared/Reachability.h"
#include "shared/ReachabilityError.h"
#include "ShellTestSupport.h"
#include "uikit/AlertController.h"
#include "uikit/ApplicationNotifications.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTest>

using namespace signet;
using namespace signet::testing;

namespace {

// The two links differ only in their nut, so the second login can be told apart from the first by
// the nut it carries.
const QString link1 = QStringLiteral("sqrl://example.com/cli.sqrl?nut=first-nut");
const QString link2 = QStringLiteral("sqrl://example.com/cli.sqrl?nut=second-nut");

// Counts start and stop calls so a test can check that launch starts payment observation once and
// termination stops it.
class RecordingPaymentObserver final : public PaymentObserving {
public:
    void startObserving() override { ++starts; }
    void stopObserving() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

// Tells whether the SQRL port on localhost can be bound. The probe closes when it goes out of
// scope, so the check does not itself keep the port.
bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, SQRLWebserver::SQRL_HTTP_PORT);
}

// Counts captured lines whose message matches exactly, so a test can require a message a given
// number of times.
int linesWith(const LogCapture& capture, const QString& message) {
    int count = 0;
    for (const LogLine& line : capture.lines())
        count += line.message == message ? 1 : 0;
    return count;
}

// Runs deferred deletions, so screens let go of through deleteLater are gone.
void settle() {
    // Deferred deletions are sent before and after processEvents, because handling posted events
    // can schedule more deleteLater calls.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class AppDelegateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpProcess(); }
    void init();
    void cleanup();

    void launchShowsTheFirstScreen();
    void invalidLinksChangeNothing_data();
    void invalidLinksChangeNothing();
    void linkWithoutIdentityShowsTheChooser();
    void secondLinkEndsTheFirstLoginAndFreesThePort();
    void occupiedPortIsToldOnTheSignInScreen();
    void transitionFromInsideTheOldScreen();
    void noNetworkScreenFollowsReachability();
    void monitorThatCannotBeMadeIsLeftOut();
    void returningFromHiddenTellsForeground();

private:
    ZyRootViewController* root() const;
    ViewController* shown() const;

    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<AppDelegate> delegate;
    std::shared_ptr<FakeReachabilityProvider> network;
};

// A fresh Preferences comes first, then the run-before flag and a stored identity, so each test
// begins as a returning user with an identity.
void AppDelegateTest::init() {
    preferences = std::make_unique<Preferences>();
    Onboarding::set(true, Onboarding::BoolDefaultKey::hasRunBefore);
    storeIdentity(true);
    network = std::make_shared<FakeReachabilityProvider>(ReachabilityFlag::Reachable);
    // The factory captures the same provider the test holds, so setFlags and emitChange reach the
    // delegate's Reachability.
    delegate = std::make_unique<AppDelegate>([provider = network] { return Reachability::create(provider); });
}

// The delegate goes first and deferred deletions run next, so anything it released through
// deleteLater is gone before preferences are dropped and the port is checked.
void AppDelegateTest::cleanup() {
    delegate.reset();
    settle();
    preferences.reset();
    QVERIFY(portIsFree());
}

ZyRootViewController* AppDelegateTest::root() const {
    return qobject_cast<ZyRootViewController*>(delegate->window()->rootViewController());
}

ViewController* AppDelegateTest::shown() const {
    return root()->current()->topViewController();
}

void AppDelegateTest::launchShowsTheFirstScreen() {
    auto observer = std::make_shared<RecordingPaymentObserver>();
    delegate->setPaymentObserver(observer);
    QVERIFY(delegate->didFinishLaunching());
    QVERIFY(delegate->window()->isVisible());
    QCOMPARE(Window::keyWindow(), delegate->window());
    // No smaller than every screen needs.
    QCOMPARE(delegate->window()->minimumSize(), AppDelegate::minimumWindowSize);
    // A request below the minimum is clamped, so the window stays at minimumWindowSize.
    delegate->window()->resize(320, 480);
    QCOMPARE(delegate->window()->size(), AppDelegate::minimumWindowSize);
    QVERIFY(root());
    QCOMPARE(className(shown()), QStringLiteral("signet::QRScannerViewController"));
    QCOMPARE(UserDefaults::standard().object(QStringLiteral("version_preference")),
             QVariant(QStringLiteral("1.0.0")));
    // Launch starts payment observation once, and termination stops it once.
    QCOMPARE(observer->starts, 1);
    delegate->applicationWillTerminate();
    QCOMPARE(observer->stops, 1);
}

// Each row is a link the delegate must refuse: a web scheme, no nut, a capitalised scheme, and no
// scheme at all.
void AppDelegateTest::invalidLinksChangeNothing_data() {
    QTest::addColumn<QString>("link");
    QTest::newRow("web address") << QStringLiteral("https://example.com/cli.sqrl?nut=abc");
    QTest::newRow("no nut") << QStringLiteral("sqrl://example.com/cli.sqrl?x=1");
    QTest::newRow("scheme in capitals") << QStringLiteral("SQRL://example.com/cli.sqrl?nut=abc");
    QTest::newRow("not a link") << QStringLiteral("nut=abc");
}

void AppDelegateTest::invalidLinksChangeNothing() {
    QFETCH(QString, link);
    QVERIFY(delegate->didFinishLaunching());
    // A valid login comes first, so the test can show that a refused link neither replaces the
    // navigation stack nor stops that login's webserver.
    QVERIFY(delegate->openURL(link1));
    auto* signIn = dynamic_cast<SignInScreen*>(shown());
    QVERIFY(signIn && signIn->model());
    NavigationController* before = root()->current();

    LogCapture capture;
    QCOMPARE(delegate->openURL(link), false);
    // The source application is logged first, before the link is checked.
    QCOMPARE(capture.lines().front().message, QStringLiteral("source application = Unknown"));
    QCOMPARE(linesWith(capture, QStringLiteral("Invalid URL, Not Processing")), 1);
    QCOMPARE(root()->current(), before);
    QVERIFY(signIn->model()->SQRLWWW()->isRunning());
}

// With no stored identity, a link leads to the identity chooser and starts no webserver, so the
// port stays free.
void AppDelegateTest::linkWithoutIdentityShowsTheChooser() {
    storeIdentity(false);
    QVERIFY(delegate->didFinishLaunching());
    LogCapture capture;
    QVERIFY(delegate->openURL(link1));
    QCOMPARE(className(shown()), QStringLiteral("signet::NewIDTypeChooserViewController"));
    // The nut is a login secret.
    QCOMPARE(linesWith(capture, QStringLiteral("Opened URL: <private>")), 1);
    QVERIFY(portIsFree());
}

// A second link must stop the first login's webserver even while someone else keeps its model
// alive, start a new one for the second nut, and let the old screen be deleted.
void AppDelegateTest::secondLinkEndsTheFirstLoginAndFreesThePort() {
    QVERIFY(delegate->didFinishLaunching());
    QVERIFY(delegate->openURL(link1));
    QPointer<ViewController> first = shown();
    auto* firstSignIn = dynamic_cast<SignInScreen*>(first.data());
    QVERIFY(firstSignIn);
    // Something else still holds the first login, as a request in flight would.
    std::shared_ptr<AuthenticateModel> held = firstSignIn->model();
    QVERIFY(held->SQRLWWW()->isRunning());
    QVERIFY(held->transactionStruct().sameDevice);
    QVERIFY(!portIsFree());

    QVERIFY(delegate->openURL(link2));
    auto* second = dynamic_cast<SignInScreen*>(shown());
    QVERIFY(second && second != firstSignIn);
    QVERIFY(!held->SQRLWWW()->isRunning());
    QVERIFY(second->model()->SQRLWWW()->isRunning());
    QCOMPARE(second->model()->transactionStruct().nutPile.front().sqrlURL, QUrl(link2));
    // The old screen is released through deleteLater, so it is gone only after deferred deletions
    // run.
    settle();
    QVERIFY(first.isNull());

    // Once the second login ends too, nobody holds the port.
    QVERIFY(second->endTransaction());
    QVERIFY(portIsFree());
}

// With another listener on the port, the sign-in screen still appears, its status label explains
// the failure, and an error is logged under URLOpen.
void AppDelegateTest::occupiedPortIsToldOnTheSignInScreen() {
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, SQRLWebserver::SQRL_HTTP_PORT));
    QVERIFY(delegate->didFinishLaunching());
    LogCapture capture;
    QVERIFY(delegate->openURL(link1));
    ViewController* screen = shown();
    QVERIFY(dynamic_cast<SignInScreen*>(screen));
    auto* status = screen->view()->findChild<QWidget*>(QStringLiteral("statusMessageLabel"));
    QVERIFY(status);
    QVERIFY(status->property("text").toString().contains(QStringLiteral("25519")));
    bool logged = false;
    for (const LogLine& line : capture.lines())
        logged |= line.level == LogLevel::Error && line.category == QStringLiteral("URLOpen");
    QVERIFY(logged);
    squatter.close();
}

// Replaces the screen from code running inside the old screen. The old screen must stay usable
// until that code returns, and must be deleted only later.
void AppDelegateTest::transitionFromInsideTheOldScreen() {
    QVERIFY(delegate->didFinishLaunching());
    QPointer<NavigationController> oldNavigation = root()->current();
    QPointer<ViewController> old = shown();
    // As a button handler of the old screen would: the old screen is still usable afterwards.
    QMetaObject::invokeMethod(old.data(), [&] {
        QVERIFY(root()->transition(std::make_unique<ViewController>()));
        old->setTitle(QStringLiteral("still here"));
        QVERIFY(!old->view()->isVisible());
    });
    QVERIFY(root()->current() != oldNavigation.data());
    QVERIFY(root()->current()->view()->isVisible());
    // The new navigation stack fills the whole root view.
    QCOMPARE(root()->current()->view()->geometry(), root()->view()->rect());
    settle();
    QVERIFY(oldNavigation.isNull());
    QVERIFY(old.isNull());
}

void AppDelegateTest::noNetworkScreenFollowsReachability() {
    // Flags of zero mean no network from the very start.
    network->setFlags(0);
    QVERIFY(delegate->didFinishLaunching());
    auto alert = std::make_unique<AlertController>(QStringLiteral("Question"), QStringLiteral("Go on?"));
    AlertController* question = alert.get();
    // An alert sits on top, so the no-network screen has to cover the alert rather than the base
    // screen.
    shown()->present(std::move(alert), false);

    LogCapture capture;
    delegate->applicationDidBecomeActive();
    QCOMPARE(delegate->appLifecycle().state(), AppLifecycleState::Active);
    // The first reading is posted on the main queue.
    QTRY_COMPARE(className(question->presentedViewController()),
                 QStringLiteral("signet::NoNetworkViewController"));
    ViewController* cover = question->presentedViewController();
    QCOMPARE(InitialVCChooser::topMostViewController(root()), cover);

    // Still no network: the screen on top already says so.
    delegate->reachabilityChanged(
        Notification{QLatin1String(reachabilityChangedNotification), std::any(delegate->reachability())});
    // Two lines: one from the first reading at activation and one from this explicit change.
    QCOMPARE(linesWith(capture, QStringLiteral("Network is Not Reachable")), 2);
    QCOMPARE(question->presentedViewController(), cover);
    QCOMPARE(cover->presentedViewController(), nullptr);

    // Once the network is back, the cover is dismissed and the alert is on top again.
    network->emitChange(ReachabilityFlag::Reachable);
    QTRY_COMPARE(linesWith(capture, QStringLiteral("Network is reachable via WiFi")), 1);
    QTRY_COMPARE(InitialVCChooser::topMostViewController(root()), question);

    // A second activation changes no state and logs no change, but follows the network again.
    delegate->applicationWillResignActive();
    // Resigning active stops the reachability notifier, and becoming active again restarts it.
    QVERIFY(!delegate->reachability()->notifierRunning());
    LogCapture again;
    delegate->applicationDidBecomeActive();
    QVERIFY(delegate->reachability()->notifierRunning());
    QCOMPARE(delegate->appLifecycle().state(), AppLifecycleState::Active);
    for (const LogLine& line : again.lines())
        QVERIFY(line.category != QStringLiteral("AppLifeCycle"));
    // Entering the background from Active is refused.
    delegate->applicationDidEnterBackground();
    QCOMPARE(delegate->appLifecycle().state(), AppLifecycleState::Active);
}

// A factory that throws leaves the delegate with no reachability. The error is logged, and launch
// and lifecycle calls still work without a monitor.
void AppDelegateTest::monitorThatCannotBeMadeIsLeftOut() {
    LogCapture capture;
    delegate = std::make_unique<AppDelegate>([]() -> std::shared_ptr<Reachability> {
        throw ReachabilityError(ReachabilityError::Code::FailedToCreateWithAddress, 0,
                                QStringLiteral("no monitor"));
    });
    QCOMPARE(delegate->reachability(), nullptr);
    bool logged = false;
    for (const LogLine& line : capture.lines())
        logged |= line.level == LogLevel::Error && line.message.contains(QStringLiteral("no monitor"));
    QVERIFY(logged);
    QVERIFY(delegate->didFinishLaunching());
    delegate->applicationDidBecomeActive();
    QCOMPARE(delegate->appLifecycle().state(), AppLifecycleState::Active);
    delegate->applicationWillResignActive();
}

// The first activation and the moves to Inactive and Hidden post nothing. Only coming back to
// Active after Hidden posts will-enter-foreground, and it does so once.
void AppDelegateTest::returningFromHiddenTellsForeground() {
    QVERIFY(delegate->didFinishLaunching());
    int foregrounds = 0;
    // watch is declared after foregrounds, so the observation ends before the counter its lambda
    // refers to goes away.
    NotificationObservation watch = NotificationCenter::defaultCenter().addObserver(
        applicationWillEnterForegroundNotification, [&](const Notification&) { ++foregrounds; });
    delegate->applicationStateChanged(Qt::ApplicationActive);
    QVERIFY(delegate->reachability()->notifierRunning());
    delegate->applicationStateChanged(Qt::ApplicationInactive);
    QVERIFY(!delegate->reachability()->notifierRunning());
    delegate->applicationStateChanged(Qt::ApplicationHidden);
    QCOMPARE(foregrounds, 0);
    delegate->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(foregrounds, 1);
    QVERIFY(delegate->reachability()->notifierRunning());
}

QTEST_MAIN(AppDelegateTest)
#include "AppDelegateTest.moc"
