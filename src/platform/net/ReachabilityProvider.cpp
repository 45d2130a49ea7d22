/*
 * Builds the system reachability provider on Qt's QNetworkInformation. One process-wide
 * NetworkState loads a backend once, turns its reachability and transport medium into
 * ReachabilityFlag bits kept in an atomic word, and on each change hands the new flags to every
 * live provider. Each provider registers itself for its lifetime and posts changes to its callback
 * on its attached queue rather than calling it on the thread that delivers Qt's signals.
 */
#include "platform/net/ReachabilityProvider.h"

#include "platform/net/ReachabilityFlags.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <QCoreApplication>
#include <QNetworkInformation>
#include <QThread>
#include <vector>

namespace signet {

namespace {

class SystemReachabilityProvider;

// The process's one view of QNetworkInformation; its flags are kept in one word so any thread
// can read them.
class NetworkState {
public:
    // Never destroyed: providers held by other process-wide objects may go away after it would.
    static NetworkState& shared() {
        // Initialisation of a local static is thread-safe, so concurrent first callers share one
        // NetworkState and one backend load.
        static NetworkState* state = new NetworkState;
        return *state;
    }

    std::uint32_t flags() const { return flags_.load(); }

    void add(SystemReachabilityProvider* provider) {
        std::lock_guard lock(mutex_);
        providers_.push_back(provider);
    }
    void remove(SystemReachabilityProvider* provider) {
        std::lock_guard lock(mutex_);
        std::erase(providers_, provider);
    }

private:
    NetworkState() {
        // Tries the glib backend by name only when no default backend loads.
        const bool loaded =
            QNetworkInformation::loadDefaultBackend() || QNetworkInformation::loadBackendByName(u"glib");
        auto* info = loaded ? QNetworkInformation::instance() : nullptr;
        if (!info) {
            // Without a backend the network is taken as reachable rather than failing.
            flags_ = ReachabilityFlag::Reachable;
            return;
        }
        // Its signals must arrive on a thread with an event loop.
        if (auto* app = QCoreApplication::instance(); app && info->thread() != app->thread())
            info->moveToThread(app->thread());
        flags_ = flagsOf(*info);
        // info is the connection context, so the lambdas run on info's thread; capturing this
        // stays valid because the state is never destroyed.
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                         [this, info] { update(*info); });
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, info,
                         [this, info] { update(*info); });
    }

    // Disconnected gives 0; any other reachability value counts as Reachable, with IsWWAN added
    // for cellular. Example: online over cellular gives 0x2 | 0x40000 = 0x40002.
    static std::uint32_t flagsOf(const QNetworkInformation& info) {
        if (info.reachability() == QNetworkInformation::Reachability::Disconnected)
            return 0;
        std::uint32_t flags = ReachabilityFlag::Reachable;
        if (info.transportMedium() == QNetworkInformation::TransportMedium::Cellular)
            flags |= ReachabilityFlag::IsWWAN;
        return flags;
    }

    void update(const QNetworkInformation& info);

    std::atomic<std::uint32_t> flags_{0};
    std::mutex mutex_;
    std::vector<SystemReachabilityProvider*> providers_;
};

class SystemReachabilityProvider final : public ReachabilityProvider {
public:
    SystemReachabilityProvider() { NetworkState::shared().add(this); }
    ~SystemReachabilityProvider() override { NetworkState::shared().remove(this); }

    // Always has a value, as readings here cannot fail, which is also why lastError() is always 0.
    std::optional<std::uint32_t> flags() override { return NetworkState::shared().flags(); }

    // Callback and queue may be set in either order; changes are delivered only while both are
    // set.
    bool setCallback(Callback callback) override {
        std::lock_guard lock(mutex_);
        callback_ = std::move(callback);
        return true;
    }

    bool setDispatchQueue(std::shared_ptr<DispatchQueue> queue) override {
        std::lock_guard lock(mutex_);
        queue_ = std::move(queue);
        return true;
    }

    int lastError() const override { return 0; }

    // Called with NetworkState's lock held, so this provider cannot go away meanwhile.
    void changed(std::uint32_t flags) {
        std::lock_guard lock(mutex_);
        if (callback_ && queue_)
            queue_->async([callback = callback_, flags] { callback(flags); });
    }

private:
    std::mutex mutex_;
    Callback callback_;
    std::shared_ptr<DispatchQueue> queue_;
};

void NetworkState::update(const QNetworkInformation& info) {
    const std::uint32_t flags = flagsOf(info);
    // Stored before the lock is taken, so a provider's flags() can see the new value before its
    // callback is queued.
    flags_ = flags;
    std::lock_guard lock(mutex_);
    for (auto* provider : providers_)
        provider->changed(flags);
}

} // namespace

// Each call makes a new provider with its own callback and queue; all share the one NetworkState,
// which its first use creates.
std::shared_ptr<ReachabilityProvider> ReachabilityProvider::forAnyAddress() {
    return std::make_shared<SystemReachabilityProvider>();
}

} // namespace signet
