/*
 * Watches one reachability monitor for its whole life and, at each change, replaces the key
 * window's root with the Wi-Fi, cellular or no-network scene. The monitor's own callbacks do that
 * work. The notification observer is filtered to this monitor, but its handler does nothing. The
 * destructor removes the subscription, stops the monitor and clears both callbacks.
 */
#include "app/NetworkManager.h"

#include "screens/SceneNames.h"
#include "shared/Reachability.h"
#include "uikit/SceneRegistry.h"
#include "uikit/ViewController.h"
#include "uikit/Window.h"

#include <exception>
#include <QTextStream>

namespace signet {

namespace {

std::shared_ptr<Reachability> systemReachability() {
    try {
        return Reachability::create();
    } catch (const std::exception& error) {
        // A monitor that cannot be made ends the process; the app delegate instead goes on without
        // one.
        qFatal("Unable to create the network monitor: %s", error.what());
    }
}

void print(const char* line) {
    QTextStream(stdout) << line << Qt::endl;
}

// Without a key window nothing is replaced.
void showScene(const char* scene) {
    Window* window = Window::keyWindow();
    if (!window)
        return;
    std::unique_ptr<ViewController> screen =
        SceneRegistry::instantiate(QLatin1String(SceneNames::mainBoard), QLatin1String(scene));
    if (screen)
        window->setRootViewController(std::move(screen));
}

} // namespace

NetworkManager::NetworkManager()
    : NetworkManager(systemReachability()) {}

NetworkManager::NetworkManager(std::shared_ptr<Reachability> reachability)
    : reachability_(std::move(reachability)) {
    // Q_ASSERT stops only debug builds; qFatal aborts in every build.
    Q_ASSERT(reachability_);
    if (!reachability_)
        qFatal("The network manager needs a monitor");
    // watch sets both callbacks before it starts the notifier.
    watch();
}

NetworkManager::~NetworkManager() {
    statusSubscription_.reset();
    reachability_->stopNotifier();
    // The monitor is shared and may outlive the manager, so its callbacks are emptied once it is
    // stopped.
    reachability_->setWhenReachable({});
    reachability_->setWhenUnreachable({});
}

void NetworkManager::watch() {
    statusSubscription_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(reachabilityChangedNotification), [this](const Notification& note) {
            const auto* monitor = std::any_cast<Reachability*>(&note.object);
            if (monitor && *monitor == reachability_.get())
                networkStatusChanged(note);
        });
    reachability_->setWhenReachable([](Reachability& monitor) {
        // Any reachable connection other than Wi-Fi is reported and shown as cellular.
        if (monitor.connection() == Connection::Wifi) {
            print("Reachable via WiFi");
            showScene(SceneNames::onWifi);
        } else {
            print("Reachable via Cellular");
            showScene(SceneNames::onCellular);
        }
    });
    reachability_->setWhenUnreachable([](Reachability&) {
        print("Not reachable");
        showScene(SceneNames::noNetwork);
    });
    try {
        reachability_->startNotifier();
    } catch (const std::exception&) {
        // A failed start is only printed; the subscription and callbacks stay set.
        print("Unable to start notifier");
    }
}

void NetworkManager::networkStatusChanged(const Notification& note) {
    Q_UNUSED(note);
}

} // namespace signet
