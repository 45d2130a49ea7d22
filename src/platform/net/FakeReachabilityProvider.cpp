/*
 * Implements the test provider with one mutex taken by every member, so a test thread and the
 * thread running queued callbacks can use it at once. Each failure is armed per operation and
 * copied into lastError() only when that operation is attempted. Readings keep failing until
 * setFlags or emitChange stores new flags, while set-up failures stay armed until re-armed with 0.
 */
#include "platform/net/FakeReachabilityProvider.h"

namespace signet {

FakeReachabilityProvider::FakeReachabilityProvider(std::uint32_t flags)
    : flags_(flags) {}

// Counts every reading, failed or not, so a test can check how often the flags were polled.
std::optional<std::uint32_t> FakeReachabilityProvider::flags() {
    std::lock_guard lock(mutex_);
    ++readings_;
    if (readingsFail_) {
        lastError_ = readingError_;
        return std::nullopt;
    }
    return flags_;
}

bool FakeReachabilityProvider::setCallback(Callback callback) {
    std::lock_guard lock(mutex_);
    // Only attaching fails; clearing with an empty callback always succeeds, so detaching works
    // even while a failure is armed.
    if (callback && callbackError_ != 0) {
        lastError_ = callbackError_;
        return false;
    }
    callback_ = std::move(callback);
    return true;
}

bool FakeReachabilityProvider::setDispatchQueue(std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard lock(mutex_);
    if (queue && queueError_ != 0) {
        lastError_ = queueError_;
        return false;
    }
    // Detaching with a null queue leaves lastQueue_ as it was, so a test can still reach the queue
    // that was used.
    if (queue)
        lastQueue_ = queue;
    queue_ = std::move(queue);
    return true;
}

int FakeReachabilityProvider::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void FakeReachabilityProvider::setFlags(std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    flags_ = flags;
    readingsFail_ = false;
}

void FakeReachabilityProvider::failReadings(int error) {
    std::lock_guard lock(mutex_);
    readingsFail_ = true;
    readingError_ = error;
}

void FakeReachabilityProvider::failSetCallback(int error) {
    std::lock_guard lock(mutex_);
    callbackError_ = error;
}

void FakeReachabilityProvider::failSetDispatchQueue(int error) {
    std::lock_guard lock(mutex_);
    queueError_ = error;
}

void FakeReachabilityProvider::emitChange(std::uint32_t flags) {
    std::lock_guard lock(mutex_);
    flags_ = flags;
    readingsFail_ = false;
    // The callback is copied into the task, so a later setCallback does not change what an already
    // queued change calls.
    if (callback_ && queue_)
        queue_->async([callback = callback_, flags] { callback(flags); });
}

int FakeReachabilityProvider::readings() const {
    std::lock_guard lock(mutex_);
    return readings_;
}

bool FakeReachabilityProvider::hasCallback() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(callback_);
}

bool FakeReachabilityProvider::hasDispatchQueue() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(queue_);
}

} // namespace signet

namespace signet {

std::shared_ptr<DispatchQueue> FakeReachabilityProvider::lastDispatchQueue() const {
    std::lock_guard lock(mutex_);
    return lastQueue_;
}

} // namespace signet
