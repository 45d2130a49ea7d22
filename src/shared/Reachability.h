#pragma once

#include "shared/Connection.h"
#include "shared/OperationQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QString>

namespace signet {

class NotificationCenter;
class ReachabilityProvider;

// The name posted when the monitor notices a change; its object is the monitor (Reachability*).
inline constexpr char reachabilityChangedNotification[] = "reachabilityChanged";
// Defined beside it; nothing posts or observes it.
inline constexpr char legacyReachabilityChangedNotification[] = "ReachabilityChangedNotification";

// Watches whether the machine can reach the network at all and through what kind of link. Once
// its notifier is started it tells of every change of the flags by calling one of its handlers
// and posting "reachabilityChanged" on its notification queue (the main queue unless given).
// Flags are read and stored on a private serial queue and read by others whole.
class Reachability : public std::enable_shared_from_this<Reachability> {
    struct Passkey {};

public:
    using Handler = std::function<void(Reachability&)>;

    // A monitor of any address. Throws ReachabilityError (FailedToCreateWithAddress). A null
    // notification queue delivers on the queue that noticed the change.
    [[nodiscard]] static std::shared_ptr<Reachability>
    create(const OperationQueue& notificationQueue = mainOperationQueue());
    [[nodiscard]] static std::shared_ptr<Reachability>
    create(std::shared_ptr<ReachabilityProvider> provider,
           const OperationQueue& notificationQueue = mainOperationQueue());

    Reachability(Passkey, std::shared_ptr<ReachabilityProvider> provider, OperationQueue notificationQueue);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Does nothing when running. Throws ReachabilityError (UnableToSetCallback,
    // UnableToSetDispatchQueue, UnableToGetFlags); a failed start leaves the notifier stopped.
    void startNotifier();
    void stopNotifier();
    [[nodiscard]] bool notifierRunning() const { return notifierRunning_; }

    // Reads the flags first when none were read yet; a failed reading gives Unavailable. Never
    // returns None.
    [[nodiscard]] Connection connection();
    [[nodiscard]] bool isReachable() { return connection() != Connection::Unavailable; }
    [[nodiscard]] bool isReachableViaWiFi() { return connection() == Connection::Wifi; }
    [[nodiscard]] bool isReachableViaCellular() { return connection() == Connection::Cellular; }
    [[nodiscard]] QString connectionText() { return signet::connectionText(connection()); }
    // "unavailable flags" until the first reading, else the flags text.
    [[nodiscard]] QString description() const;
    [[nodiscard]] std::optional<std::uint32_t> flags() const;

    void setWhenReachable(Handler handler);
    void setWhenUnreachable(Handler handler);
    [[nodiscard]] bool allowsCellularConnection() const { return allowsCellularConnection_; }
    void setAllowsCellularConnection(bool allows) { allowsCellularConnection_ = allows; }
    [[nodiscard]] NotificationCenter& notificationCenter() const;
    void setNotificationCenter(NotificationCenter& center);

    // Ten characters in the order W, R, space, c, t, i, C, D, l, d: the letter when set, else "-".
    [[nodiscard]] static QString flagsText(std::uint32_t flags);

private:
    static constexpr std::uint64_t presentBit = std::uint64_t{1} << 32;

    void updateFlags();
    void storeFlags(std::uint32_t flags);
    void reportChange();
    void deliver();

    std::atomic<bool> allowsCellularConnection_{true};
    std::atomic<NotificationCenter*> notificationCenter_;
    std::atomic<bool> notifierRunning_{false};
    std::shared_ptr<ReachabilityProvider> reachabilityRef_;
    std::shared_ptr<DispatchQueue> reachabilitySerialQueue_;
    OperationQueue notificationQueue_;
    // The flags in the low 32 bits and presentBit once a reading succeeded: one word, read whole.
    std::atomic<std::uint64_t> flags_{0};
    mutable std::mutex handlersMutex_;
    Handler whenReachable_;
    Handler whenUnreachable_;
};

} // namespace signet
