/*
 * Keeps observer registrations in a map keyed by increasing id, guarded by the centre's mutex. A
 * post takes a snapshot of the matching registrations under that mutex and delivers after
 * releasing it. Each Registration has its own lock and records which threads are delivering to it,
 * so removal can mark it removed and wait for deliveries on other threads, while a delivery on its
 * own thread can still remove itself. Observations hold the centre's state weakly and remove by id
 * through the static remove.
 */
#include "platform/runtime/NotificationCenter.h"

#include "platform/runtime/Dispatch.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace signet {

namespace {

struct Registration {
    QString name;
    DispatchQueue* queue = nullptr;

    std::mutex mutex;
    std::condition_variable idle;
    NotificationCenter::Observer observer;
    bool removed = false;
    // One entry per delivery in progress, so removal can tell its own thread's deliveries from
    // those of other threads.
    std::vector<std::thread::id> delivering;

    // Skips delivery once removed. Otherwise it records this thread before calling the observer,
    // and Finish drops that record when the observer returns or throws.
    void deliver(const Notification& notification) {
        const auto self = std::this_thread::get_id();
        {
            std::lock_guard lock(mutex);
            if (removed)
                return;
            delivering.push_back(self);
        }
        struct Finish {
            Registration& r;
            std::thread::id self;
            // The observer function is moved into a local, so it is destroyed outside the lock
            // after waiting removers have been woken.
            ~Finish() {
                NotificationCenter::Observer released;
                {
                    std::lock_guard lock(r.mutex);
                    r.delivering.erase(std::find(r.delivering.begin(), r.delivering.end(), self));
                    // An observer that removed itself is released once its last delivery returns.
                    if (r.removed && r.delivering.empty())
                        released = std::move(r.observer);
                }
                r.idle.notify_all();
            }
        } finish{*this, self};
        observer(notification);
    }

    // Waits until every delivery still in progress is on the calling thread, so a delivery that
    // removes its own observer does not wait on itself. The observer is released here only when no
    // delivery remains; otherwise the last delivery's Finish releases it.
    void markRemoved(const std::function<void()>& aboutToWait) {
        const auto self = std::this_thread::get_id();
        NotificationCenter::Observer released;
        {
            std::unique_lock lock(mutex);
            removed = true;
            const auto othersDone = [&] {
                return std::all_of(delivering.begin(), delivering.end(),
                                   [&](const std::thread::id& id) { return id == self; });
            };
            // The hook runs only when the wait will actually block on another thread.
            if (aboutToWait && !othersDone())
                aboutToWait();
            idle.wait(lock, othersDone);
            if (delivering.empty())
                released = std::move(observer);
        }
    }
};

} // namespace

struct NotificationCenter::State {
    std::mutex mutex;
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, std::shared_ptr<Registration>> registrations;
    std::function<void()> removalWaitHook;
};

NotificationObservation::NotificationObservation(NotificationObservation&& other) noexcept
    : center_(std::exchange(other.center_, nullptr))
    , state_(std::move(other.state_))
    , id_(std::exchange(other.id_, 0)) {}

NotificationObservation& NotificationObservation::operator=(NotificationObservation&& other) noexcept {
    if (this != &other) {
        reset();
        center_ = std::exchange(other.center_, nullptr);
        state_ = std::move(other.state_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

NotificationObservation::~NotificationObservation() {
    reset();
}

// Clears center_ first, so a second reset or the destructor does nothing. If the centre's state is
// already gone, there is nothing to remove.
void NotificationObservation::reset() {
    if (!center_)
        return;
    center_ = nullptr;
    auto state = std::static_pointer_cast<NotificationCenter::State>(state_.lock());
    state_.reset();
    if (state)
        NotificationCenter::remove(state, std::exchange(id_, 0));
}

NotificationCenter::NotificationCenter()
    : d(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

// Ids come from a counter that starts at 1, so each registration gets a distinct id and 0 is left
// for an empty observation.
NotificationObservation NotificationCenter::addObserver(const QString& name, Observer observer,
                                                        DispatchQueue* queue) {
    auto registration = std::make_shared<Registration>();
    registration->name = name;
    registration->queue = queue;
    registration->observer = std::move(observer);
    std::lock_guard lock(d->mutex);
    const auto id = d->nextId++;
    d->registrations.emplace(id, std::move(registration));
    return NotificationObservation(this, d, id);
}

std::size_t NotificationCenter::observerCount(const QString& name) const {
    std::lock_guard lock(d->mutex);
    return static_cast<std::size_t>(
        std::count_if(d->registrations.begin(), d->registrations.end(),
                      [&name](const auto& entry) { return entry.second->name == name; }));
}

void NotificationCenter::setRemovalWaitHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(d->mutex);
    d->removalWaitHook = std::move(hook);
}

// A registration with an empty name matches every post. Queued deliveries capture the
// registration's shared pointer, so one removed before its turn is still alive and is skipped by
// deliver's removed check.
void NotificationCenter::post(const QString& name, std::any object) {
    const Notification notification{name, std::move(object)};
    std::vector<std::shared_ptr<Registration>> targets;
    {
        std::lock_guard lock(d->mutex);
        for (const auto& [id, registration] : d->registrations) {
            if (registration->name.isEmpty() || registration->name == name)
                targets.push_back(registration);
        }
    }
    for (const auto& target : targets) {
        if (target->queue)
            target->queue->async([target, notification] { target->deliver(notification); });
        else
            target->deliver(notification);
    }
}

// A missing id, as on a second removal, returns at once. The registration leaves the map under the
// centre's lock, but markRemoved waits after that lock is released, so posts and other removals
// are not blocked meanwhile.
void NotificationCenter::remove(const std::shared_ptr<State>& state, std::uint64_t id) {
    std::shared_ptr<Registration> registration;
    std::function<void()> aboutToWait;
    {
        std::lock_guard lock(state->mutex);
        auto it = state->registrations.find(id);
        if (it == state->registrations.end())
            return;
        registration = std::move(it->second);
        state->registrations.erase(it);
        aboutToWait = state->removalWaitHook;
    }
    registration->markRemoved(aboutToWait);
}

} // namespace signet
