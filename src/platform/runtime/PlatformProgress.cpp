/*
 * Implements a tree of progress objects. Each object keeps its counts, descriptions and children
 * under its own mutex, and every change notifies the observers of the affected ProgressKey, then
 * reaches each ancestor through childDidChange. A parent's fraction combines its own completed
 * units with each child's fraction, weighted by the units the child stands for. A child that
 * finishes is removed, and its units are credited to the parent as completed. A thread-local stack
 * of current objects lets withTotalUnitCount attach a new object to the innermost current one.
 */
#include "platform/runtime/PlatformProgress.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace signet {

// active is cleared on invalidation and checked by notify before each callback, so a record
// already in a notify snapshot is not called afterwards. owner is weak, so an observation may
// outlive its progress.
struct ProgressObserverRecord {
    ProgressKey key;
    std::function<void()> callback;
    std::atomic<bool> active{true};
    std::weak_ptr<ProgressObserverList> owner;
};

struct ProgressObserverList {
    std::mutex mutex;
    std::vector<std::shared_ptr<ProgressObserverRecord>> records;

    void remove(const ProgressObserverRecord* record) {
        std::lock_guard lock(mutex);
        std::erase_if(records, [record](const auto& r) { return r.get() == record; });
    }
};

namespace {

// pendingUnitCount is what the current progress credits for the child made while it is current;
// childAttached limits this to the first such child.
struct CurrentEntry {
    std::shared_ptr<PlatformProgress> progress;
    std::int64_t pendingUnitCount;
    bool childAttached;
};

// The thread's current progress objects, innermost last.
thread_local std::vector<CurrentEntry> tCurrent;

// Clamps instead of wrapping: max plus 1 gives max, and min plus -1 gives min.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Negative counts, or a total and completed that are both zero, count as indeterminate; total 0
// with completed 3 does not.
bool indeterminate(std::int64_t total, std::int64_t completed) {
    return total < 0 || completed < 0 || (total == 0 && completed == 0);
}

} // namespace

ProgressObservation& ProgressObservation::operator=(ProgressObservation&& other) noexcept {
    if (this != &other) {
        invalidate();
        record_ = std::move(other.record_);
    }
    return *this;
}

ProgressObservation::~ProgressObservation() {
    invalidate();
}

// Marks the record inactive before unlinking it, so a notify that has already copied the record
// skips it. Unlinking is skipped when the progress is gone.
void ProgressObservation::invalidate() {
    if (!record_)
        return;
    record_->active = false;
    if (auto owner = record_->owner.lock())
        owner->remove(record_.get());
    record_.reset();
}

bool ProgressObservation::isValid() const {
    return record_ && record_->active;
}

PlatformProgress::PlatformProgress(std::int64_t totalUnitCount)
    : total_(totalUnitCount)
    , observers_(std::make_shared<ProgressObserverList>()) {}

PlatformProgress::~PlatformProgress() = default;

// Only the first object made while a progress is current becomes its child and takes that entry's
// pending units; later ones stay unparented.
std::shared_ptr<PlatformProgress> PlatformProgress::withTotalUnitCount(std::int64_t totalUnitCount) {
    auto progress = std::make_shared<PlatformProgress>(totalUnitCount);
    if (!tCurrent.empty() && !tCurrent.back().childAttached) {
        auto& entry = tCurrent.back();
        entry.childAttached = true;
        entry.progress->addChild(progress, entry.pendingUnitCount);
    }
    return progress;
}

std::shared_ptr<PlatformProgress> PlatformProgress::current() {
    return tCurrent.empty() ? nullptr : tCurrent.back().progress;
}

std::int64_t PlatformProgress::totalUnitCount() const {
    std::lock_guard lock(mutex_);
    return total_;
}

void PlatformProgress::setTotalUnitCount(std::int64_t value) {
    storeTotalUnitCount(value);
}

std::int64_t PlatformProgress::completedUnitCount() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

void PlatformProgress::setCompletedUnitCount(std::int64_t value) {
    storeCompletedUnitCount(value);
}

// Counts are copied under the lock. A total of zero or less gives 0, and completed at or past
// total gives 1. Example: total 10, completed 4 and one child worth 4 units at 0.5 give (4 + 2) /
// 10 = 0.6, capped at 1.
double PlatformProgress::fractionCompleted() const {
    std::int64_t total = 0;
    std::int64_t completed = 0;
    std::vector<Child> children;
    {
        std::lock_guard lock(mutex_);
        total = total_;
        completed = completed_;
        children = children_;
    }
    if (total <= 0)
        return 0.0;
    if (completed >= total)
        return 1.0;
    // Children are asked outside our lock: a subclass may answer from elsewhere.
    double sum = std::max<double>(0.0, static_cast<double>(completed));
    for (const auto& child : children)
        sum += std::clamp(child.progress->fractionCompleted(), 0.0, 1.0) *
               static_cast<double>(child.pendingUnitCount);
    return std::min(1.0, sum / static_cast<double>(total));
}

bool PlatformProgress::isIndeterminate() const {
    std::lock_guard lock(mutex_);
    return indeterminate(total_, completed_);
}

bool PlatformProgress::isFinished() const {
    std::lock_guard lock(mutex_);
    return total_ > 0 && completed_ >= total_;
}

QString PlatformProgress::localizedDescription() const {
    std::lock_guard lock(mutex_);
    return description_;
}

void PlatformProgress::setLocalizedDescription(const QString& value) {
    storeLocalizedDescription(value);
}

QString PlatformProgress::localizedAdditionalDescription() const {
    std::lock_guard lock(mutex_);
    return additionalDescription_;
}

void PlatformProgress::setLocalizedAdditionalDescription(const QString& value) {
    storeLocalizedAdditionalDescription(value);
}

bool PlatformProgress::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

// Cancelling is one-way and happens once. This object's own observers are told first, then the
// children are cancelled outside its lock, so the flag spreads through the whole subtree.
void PlatformProgress::cancel() {
    std::vector<Child> children;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
        children = children_;
    }
    notify({ProgressKey::Cancelled});
    for (const auto& child : children)
        child.progress->cancel();
}

// Null, self and already-present children are ignored. The two locks are taken one after the other
// and never nested.
void PlatformProgress::addChild(const std::shared_ptr<PlatformProgress>& child,
                                std::int64_t pendingUnitCount) {
    if (!child || child.get() == this)
        return;
    {
        std::lock_guard lock(mutex_);
        for (const auto& existing : children_)
            if (existing.progress == child)
                return;
        children_.push_back({child, pendingUnitCount});
    }
    {
        std::lock_guard lock(child->mutex_);
        child->parent_ = weak_from_this();
    }
    notify({ProgressKey::FractionCompleted});
    if (auto parent = this->parent())
        parent->childDidChange(this);
}

// Returns false when child is not one of ours. The child's pending units are added to completed,
// and changeCounts then notifies and propagates upward.
bool PlatformProgress::absorbChild(const PlatformProgress* child) {
    Child taken;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(children_.begin(), children_.end(),
                               [child](const Child& c) { return c.progress.get() == child; });
        if (it == children_.end())
            return false;
        // Keeps the child alive until we are done: it may be the caller.
        taken = std::move(*it);
        children_.erase(it);
    }
    {
        std::lock_guard lock(taken.progress->mutex_);
        taken.progress->parent_.reset();
    }
    changeCounts(std::nullopt, std::nullopt, taken.pendingUnitCount);
    // With zero pending units, changeCounts sees no change and returns early, so the fraction
    // change from dropping the child is reported here.
    if (taken.pendingUnitCount == 0) {
        notify({ProgressKey::FractionCompleted});
        if (auto parent = this->parent())
            parent->childDidChange(this);
    }
    return true;
}

std::size_t PlatformProgress::childCount() const {
    std::lock_guard lock(mutex_);
    return children_.size();
}

// Calls shared_from_this, so the object must be owned by a shared_ptr; the stack keeps it alive
// until resignCurrent.
void PlatformProgress::becomeCurrent(std::int64_t pendingUnitCount) {
    tCurrent.push_back({shared_from_this(), pendingUnitCount, false});
}

// Does nothing unless this is the innermost current progress. If no child was made while it was
// current, the pending units are credited straight to completed.
void PlatformProgress::resignCurrent() {
    if (tCurrent.empty() || tCurrent.back().progress.get() != this)
        return;
    const CurrentEntry entry = std::move(tCurrent.back());
    tCurrent.pop_back();
    if (!entry.childAttached)
        changeCounts(std::nullopt, std::nullopt, entry.pendingUnitCount);
}

// The record is shared by the list and the returned observation. Callbacks run synchronously on
// the thread that makes the change, outside this object's locks.
ProgressObservation PlatformProgress::observe(ProgressKey key, std::function<void()> callback) {
    auto record = std::make_shared<ProgressObserverRecord>();
    record->key = key;
    record->callback = std::move(callback);
    record->owner = observers_;
    {
        std::lock_guard lock(observers_->mutex);
        observers_->records.push_back(record);
    }
    return ProgressObservation(std::move(record));
}

void PlatformProgress::storeTotalUnitCount(std::int64_t value) {
    changeCounts(value, std::nullopt, 0);
}

void PlatformProgress::storeCompletedUnitCount(std::int64_t value) {
    changeCounts(std::nullopt, value, 0);
}

void PlatformProgress::storeLocalizedDescription(const QString& value) {
    {
        std::lock_guard lock(mutex_);
        if (description_ == value)
            return;
        description_ = value;
    }
    notify({ProgressKey::LocalizedDescription});
}

void PlatformProgress::storeLocalizedAdditionalDescription(const QString& value) {
    {
        std::lock_guard lock(mutex_);
        if (additionalDescription_ == value)
            return;
        additionalDescription_ = value;
    }
    notify({ProgressKey::LocalizedAdditionalDescription});
}

// Applies a new total, a new completed count and an added amount, then notifies in a fixed order:
// total, completed, fraction, indeterminate, then the parent. Nothing is sent when neither count
// changed.
void PlatformProgress::changeCounts(std::optional<std::int64_t> total, std::optional<std::int64_t> completed,
                                    std::int64_t addCompleted) {
    bool totalChanged = false;
    bool completedChanged = false;
    bool indeterminateChanged = false;
    {
        std::lock_guard lock(mutex_);
        const bool wasIndeterminate = indeterminate(total_, completed_);
        if (total && *total != total_) {
            total_ = *total;
            totalChanged = true;
        }
        // Example: completed 3 with addCompleted 5 and no new value gives 8; setting completed to
        // 3 when it is already 3 leaves completedChanged false.
        const std::int64_t newCompleted = saturatingAdd(completed.value_or(completed_), addCompleted);
        if (newCompleted != completed_) {
            completed_ = newCompleted;
            completedChanged = true;
        }
        indeterminateChanged = wasIndeterminate != indeterminate(total_, completed_);
    }
    if (!totalChanged && !completedChanged)
        return;
    if (totalChanged)
        notify({ProgressKey::TotalUnitCount});
    if (completedChanged)
        notify({ProgressKey::CompletedUnitCount});
    notify({ProgressKey::FractionCompleted});
    if (indeterminateChanged)
        notify({ProgressKey::Indeterminate});
    if (auto parent = this->parent())
        parent->childDidChange(this);
}

// A finished child is absorbed, and absorbing already notifies and propagates. An unfinished
// child, or one already absorbed, only reports a fraction change upward.
void PlatformProgress::childDidChange(const PlatformProgress* child) {
    if (child->isFinished() && absorbChild(child))
        return;
    notify({ProgressKey::FractionCompleted});
    if (auto parent = this->parent())
        parent->childDidChange(this);
}

std::shared_ptr<PlatformProgress> PlatformProgress::parent() const {
    std::lock_guard lock(mutex_);
    return parent_.lock();
}

// Matches are copied under the list's lock and called after it is released, grouped by key in the
// given order and then by registration order, so callbacks may add or invalidate observations.
void PlatformProgress::notify(std::initializer_list<ProgressKey> keys) {
    std::vector<std::shared_ptr<ProgressObserverRecord>> records;
    {
        std::lock_guard lock(observers_->mutex);
        for (const auto key : keys)
            for (const auto& record : observers_->records)
                if (record->key == key)
                    records.push_back(record);
    }
    for (const auto& record : records)
        if (record->active)
            record->callback();
}

} // namespace signet
