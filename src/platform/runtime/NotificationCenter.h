#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <QString>

namespace signet {

class DispatchQueue;

struct Notification {
    QString name;
    std::any object;
};

class NotificationCenter;

// Keeps an observer registered while it lives; destroying or resetting it removes the observer,
// waiting for a delivery in progress on another thread, so the observer is never called afterwards.
class NotificationObservation {
public:
    NotificationObservation() = default;
    NotificationObservation(NotificationObservation&&) noexcept;
    NotificationObservation& operator=(NotificationObservation&&) noexcept;
    NotificationObservation(const NotificationObservation&) = delete;
    NotificationObservation& operator=(const NotificationObservation&) = delete;
    ~NotificationObservation();

    void reset();
    [[nodiscard]] bool isActive() const { return center_ != nullptr; }

private:
    friend class NotificationCenter;
    NotificationObservation(NotificationCenter* center, std::weak_ptr<void> state, std::uint64_t id)
        : center_(center)
        , state_(std::move(state))
        , id_(id) {}
    NotificationCenter* center_ = nullptr;
    // Lets an observation outlive its centre safely: removal is skipped once the centre is gone.
    std::weak_ptr<void> state_;
    std::uint64_t id_ = 0;
};

// Names are matched exactly as posted. Delivery is synchronous on the posting thread, unless the
// observer was added with a queue, in which case it is queued there. Observers may post, add and
// remove observers (themselves included) from inside a delivery. Removing an observer while another
// thread delivers to it waits for that delivery, so an observer must not wait on the removing thread.
class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    static NotificationCenter& defaultCenter();

    // An empty name observes every notification.
    [[nodiscard]] NotificationObservation addObserver(const QString& name, Observer observer,
                                                      DispatchQueue* queue = nullptr);
    void post(const QString& name, std::any object = {});
    // How many observers are registered under exactly this name.
    [[nodiscard]] std::size_t observerCount(const QString& name) const;
    // Test seam: runs on the removing thread when a removal is about to wait for a delivery on
    // another thread, so a test can let that delivery end once the removal waits. It runs under
    // the observer's lock and must not touch that observer.
    void setRemovalWaitHookForTesting(std::function<void()> hook);

private:
    friend class NotificationObservation;
    struct State;
    static void remove(const std::shared_ptr<State>& state, std::uint64_t id);
    std::shared_ptr<State> d;
};

} // namespace signet
