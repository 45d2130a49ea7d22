/*
 * Checks that NetworkManager, fed by a fake reachability provider, puts one scene per network
 * state into the key window's root and prints that state. It also checks that those scenes are
 * painted on the theme's primary colour, and that no window changes when there is no key window or
 * when the notifier cannot start. init builds fresh preferences, a provider that starts reachable
 * and a key window holding a plain ViewController. Tests then create a manager and drive it with
 * emitChange, using QTRY waits because the swap may land after the emit returns.
 */
#include "app/NetworkManager.h"
#include "app/NoNetworkViewController.h"
#include "app/OnNetworkViewController.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/net/ReachabilityFlags.h"
#include "shared/Reachability.h"
#include "ShellTestSupport.h"
#include "support/StdoutCapture.h"
#include "uikit/SceneRegistry.h"
#include "uikit/Window.h"
#include "widgets/Theme.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace signet;
using namespace signet::testing;
namespace Flag = signet::ReachabilityFlag;

class NetworkManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Registers services and scenes once, before any test builds a manager.
    void initTestCase() { setUpProcess(); }
    void init();
    void cleanup();

    void eachStateShowsItsSceneAndSaysSo();
    void scenesAreDrawnOnTheTheme_data();
    void scenesAreDrawnOnTheTheme();
    void withoutKeyWindowNothingIsReplaced();
    void notifierThatCannotStartIsTold();

private:
    // Each call makes a new manager on the same fake provider. While the manager lives it holds
    // the provider's callback, which eachStateShowsItsSceneAndSaysSo checks is dropped on reset.
    std::unique_ptr<NetworkManager> manager() {
        return std::make_unique<NetworkManager>(Reachability::create(network));
    }
    // Class name of the current root controller, or "(none)" when there is none.
    [[nodiscard]] QString shown() const { return className(window->rootViewController()); }

    std::unique_ptr<Preferences> preferences;
    std::unique_ptr<Window> window;
    // Kept here as well, so tests can emit changes on the provider they handed to the manager.
    std::shared_ptr<FakeReachabilityProvider> network;
};

void NetworkManagerTest::init() {
    preferences = std::make_unique<Preferences>();
    // Reachable without IsWWAN is reported as WiFi, the first state line expected.
    network = std::make_shared<FakeReachabilityProvider>(Flag::Reachable);
    window = std::make_unique<Window>();
    window->resize(360, 600);
    window->setRootViewController(std::make_unique<ViewController>());
    window->makeKeyAndVisible();
}

// The window goes first, and the deferred deletes it leaves are flushed, so its view controllers
// are gone before the standard preferences are reset.
void NetworkManagerTest::cleanup() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    preferences.reset();
}

void NetworkManagerTest::eachStateShowsItsSceneAndSaysSo() {
    StdoutCapture printed;
    auto watcher = manager();
    QVERIFY(watcher->reachability().notifierRunning());
    QTRY_COMPARE(shown(), QStringLiteral("signet::OnNetworkViewController"));
    QCOMPARE(static_cast<OnNetworkViewController*>(window->rootViewController())->connection(),
             Connection::Wifi);

    // Reachable plus IsWWAN is Cellular; 0 below is "Not reachable".
    network->emitChange(Flag::Reachable | Flag::IsWWAN);
    QTRY_VERIFY(printed.contains("Reachable via Cellular"));
    QCOMPARE(static_cast<OnNetworkViewController*>(window->rootViewController())->connection(),
             Connection::Cellular);

    network->emitChange(0);
    QTRY_COMPARE(shown(), QStringLiteral("signet::NoNetworkViewController"));
    network->emitChange(Flag::Reachable);
    QTRY_COMPARE(shown(), QStringLiteral("signet::OnNetworkViewController"));
    // The test's own log lines go to standard output too.
    QByteArrayList told;
    // Keeps only the manager's state lines, which must be, in order: initial WiFi, Cellular, Not
    // reachable, WiFi again.
    for (const QByteArray& line : printed.text().split('\n'))
        if (line.startsWith("Reachable") || line.startsWith("Not reachable"))
            told << line;
    QCOMPARE(told, QByteArrayList({"Reachable via WiFi", "Reachable via Cellular", "Not reachable",
                                   "Reachable via WiFi"}));
    watcher.reset();
    // Destroying the manager must unregister its callback from the provider.
    QVERIFY(!network->hasCallback());
}

void NetworkManagerTest::scenesAreDrawnOnTheTheme_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("title");
    // Each row names a scene in the "Main" registry and the text expected on its first label.
    QTest::newRow("no network") << "NoNetwork"
                                << "No Network";
    QTest::newRow("wifi") << "OnWifi"
                          << "Online";
    QTest::newRow("cellular") << "OnCellular"
                              << "Online";
}

// Nothing of the kit's own colours shows: the screen and its labels are on the primary colour.
void NetworkManagerTest::scenesAreDrawnOnTheTheme() {
    QFETCH(QString, scene);
    QFETCH(QString, title);
    // Taken straight from the registry, without the manager, so every scene is checked whatever
    // the network state.
    window->setRootViewController(SceneRegistry::instantiate(QStringLiteral("Main"), scene));
    // Lets layout and painting settle before the grab.
    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    const QRgb primary = themePrimaryColor().rgb();
    // (2,2) near the top left and the middle 3 px above the bottom edge sample the background.
    QCOMPARE(shot.pixel(2, 2), primary);
    QCOMPARE(shot.pixel(shot.width() / 2, shot.height() - 3), primary);
    auto labels = window->rootViewController()->view()->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels[0]->text(), title);
    for (QLabel* label : labels) {
        // A label's own (1,1) mapped into window coordinates shows whether the label paints a
        // background of its own.
        const QPoint corner = label->mapTo(window.get(), QPoint(1, 1));
        QCOMPARE(shot.pixel(corner), primary);
    }
}

void NetworkManagerTest::withoutKeyWindowNothingIsReplaced() {
    // With the fixture window gone there is no key window. A window that is only shown, and not
    // made key, must be left alone.
    window.reset();
    QVERIFY(!Window::keyWindow());
    Window shownButNotKey;
    shownButNotKey.setRootViewController(std::make_unique<ViewController>());
    shownButNotKey.show();
    QPointer<ViewController> before = shownButNotKey.rootViewController();
    StdoutCapture printed;
    auto watcher = manager();
    // The printed WiFi line proves the manager handled a state; the QPointer shows the root
    // controller was not replaced.
    QTRY_VERIFY(printed.contains("Reachable via WiFi"));
    QCOMPARE(shownButNotKey.rootViewController(), before.data());
}

void NetworkManagerTest::notifierThatCannotStartIsTold() {
    // Makes the provider refuse the callback, so the notifier never runs.
    network->failSetCallback(1);
    QPointer<ViewController> before = window->rootViewController();
    StdoutCapture printed;
    auto watcher = manager();
    QVERIFY(!watcher->reachability().notifierRunning());
    QVERIFY(printed.contains("Unable to start notifier"));
    network->emitChange(0);
    QCoreApplication::processEvents();
    // Without a notifier, the unreachable change never reaches the manager, so the original root
    // stays.
    QCOMPARE(window->rootViewController(), before.data());
}

QTEST_MAIN(NetworkManagerTest)
#include "NetworkManagerTest.moc"
