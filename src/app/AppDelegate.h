#pragma once

#include "app/AppLifecycle.h"
#include "platform/runtime/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

class QGuiApplication;

namespace signet {

class PaymentObserving;
class Reachability;
class SingleInstance;
class Window;

// The one object told of the application's life: it builds the window around the root container
// at launch, turns every sqrl:// link the desktop hands over into a sign-in screen with a new
// login, follows the network while active and covers the top-most screen with the no-network
// screen while there is none. Its handlers are plain methods; attach() wires them to Qt. Main
// thread only.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    using ReachabilityFactory = std::function<std::shared_ptr<Reachability>()>;

    // The smallest window in which every screen is whole, measured over the gallery's screens.
    static constexpr QSize minimumWindowSize{343, 618};

    // The system's reachability when no factory is given. A monitor that cannot be made is
    // logged and left out: the network then counts as reachable.
    explicit AppDelegate(ReachabilityFactory factory = {});
    ~AppDelegate() override;

    [[nodiscard]] Window* window() const { return window_.get(); }
    [[nodiscard]] Reachability* reachability() const { return reachability_.get(); }
    [[nodiscard]] AppLifecycle& appLifecycle() { return appLifecycle_; }
    // The tip jar's payment-queue observer, given by main before launch.
    void setPaymentObserver(std::shared_ptr<PaymentObserving> observer) {
        paymentObserver_ = std::move(observer);
    }

    // Follows QGuiApplication's state (active, inactive, hidden) and aboutToQuit.
    void attach(QGuiApplication& application);
    // Later starts: a link they hand over is opened as received, and the window comes up.
    void attach(SingleInstance& instance);

    bool didFinishLaunching();
    // The link entry, given the link's text as the desktop handed it over. Desktop links come with
    // no source application ("Unknown").
    bool openURL(const QString& link, const std::optional<QString>& sourceApplication = std::nullopt);
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();
    void reachabilityChanged(const Notification& note);
    // Qt's application state, told as the handlers above.
    void applicationStateChanged(Qt::ApplicationState state);

private:
    void endShownTransactions();

    std::unique_ptr<Window> window_;
    std::shared_ptr<Reachability> reachability_;
    AppLifecycle appLifecycle_;
    std::shared_ptr<PaymentObserving> paymentObserver_;
    NotificationObservation reachabilitySubscription_;
    Qt::ApplicationState lastState_ = Qt::ApplicationInactive;
};

} // namespace signet
