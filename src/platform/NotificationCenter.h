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
    NotificationObservation(NotificationCenter* center, std::uint64_t id) : center_(center), id_(id) {}
    NotificationCenter* center_ = nullptr;
    std::uint64_t id_ = 0;
};

// Names are matched exactly as posted. Delivery is synchronous on the posting thread, unless the
// observer was added with a queue, in which case it is queued there.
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

private:
    friend class NotificationObservation;
    void remove(std::uint64_t id);
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet
