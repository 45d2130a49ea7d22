#pragma once

#include "platform/runtime/NotificationCenter.h"

#include <memory>

namespace signet {

class Reachability;

// A self-contained network watcher: with a monitor of its own it makes a new instance of the
// "Main" board's scene for each state the key window's root screen, "OnWifi", "OnCellular" or
// "NoNetwork", and prints which. That root replaces the root container, so the application does
// not make one. Main thread only; the monitor tells it on the main queue.
class NetworkManager {
public:
    // Watches the system's network; a monitor that cannot be made ends the process.
    NetworkManager();
    // Watches the given monitor, which it then owns and starts.
    explicit NetworkManager(std::shared_ptr<Reachability> reachability);
    ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    [[nodiscard]] Reachability& reachability() const { return *reachability_; }

    // The handler of its monitor's "reachabilityChanged": the scenes are switched by the monitor's
    // own handlers, so this does nothing.
    void networkStatusChanged(const Notification& note);

private:
    void watch();

    std::shared_ptr<Reachability> reachability_;
    NotificationObservation statusSubscription_;
};

} // namespace signet
