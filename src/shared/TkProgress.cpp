/*
 * Implements the progress tree node: each node keeps its counts, texts and cancelled flag either
 * natively or in a wrapped PlatformProgress, and a parent's fraction is built from its own
 * completed units plus each unfinished child's fraction weighted by that child's portion. All
 * nodes of a tree share one ProgressTreeLock, which LockScope takes re-entrantly by tracking, per
 * thread, the locks that thread already holds. A count change recomputes the fraction and walks up
 * the parent chain, queueing observer handlers on their own queues with values captured under the
 * lock; a child that completes is unlinked and its portion is added to the parent's completed
 * count. Platform-backed nodes apply their own writes asynchronously on their backing's queue, and
 * a thread-local current node gives implicit parents to nodes created later on that thread.
 */
#include "shared/TkProgress.h"

#include "platform/runtime/PlatformProgress.h"
#include "shared/BridgedNSProgress.h"
#include "shared/PlatformProgressBacking.h"
#include "shared/TkProgress_p.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <QStringList>

namespace signet {

namespace {

// The tree locks the calling thread holds.
thread_local std::vector<const ProgressTreeLock*> tHeldLocks;

// The thread's current node.
thread_local std::optional<ParentReference> tCurrentNode;

// Lets LockScope be re-entrant: a thread that already holds this tree lock takes no second lock,
// so a nested LockScope on the same tree does not deadlock on the mutex.
bool heldByThisThread(const ProgressTreeLock* lock) {
    return std::find(tHeldLocks.begin(), tHeldLocks.end(), lock) != tHeldLocks.end();
}

// Formats the address in hex after "0x", so an object at 0x1f40 reads "0x1f40"; used only to name
// nodes in debug text.
QString identity(const void* object) {
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(object), 16);
}

// The shortest text that reads back as the same double, with at least one digit after the point.
QString shortestDecimal(double value) {
    // std::to_chars without a format writes the shortest text that reads back as the same value,
    // which fits easily in 64 chars.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
    // Example: 1.0 comes out as "1" and becomes "1.0", while 0.25 stays "0.25" and 1e+300 keeps
    // its exponent; infinity and NaN get no suffix.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Depth-first: sets the lock on node before its children, and childrenOf decides how far down the
// walk goes.
void setTreeLockOfSubtree(
    TkProgress& node, const std::shared_ptr<ProgressTreeLock>& lock,
    const std::function<void(TkProgress&, const std::shared_ptr<ProgressTreeLock>&)>& set,
    const std::function<std::vector<TkProgress::Ptr>(const TkProgress&)>& childrenOf) {
    set(node, lock);
    for (const auto& child : childrenOf(node))
        setTreeLockOfSubtree(*child, lock, set, childrenOf);
}

} // namespace

// Clamps instead of wrapping: max + 1 gives max and min + (-1) gives min; overflow is only
// possible when b pushes in the direction of its own sign, so that sign picks the bound.
std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

// Loops because addChildLocked can swap a node's tree lock while this thread waits on the old
// mutex; when the lock is already held by this thread, lock_ stays empty and the destructor does
// nothing.
TkProgress::LockScope::LockScope(const TkProgress& node) {
    for (;;) {
        auto lock = node.treeLock();
        if (heldByThisThread(lock.get()))
            return;
        lock->mutex.lock();
        // Checked again after locking: if the node moved to another tree meanwhile, the mutex just
        // taken guards nothing for it, so it is released and the new lock is tried.
        if (node.treeLock() == lock) {
            tHeldLocks.push_back(lock.get());
            lock_ = std::move(lock);
            return;
        }
        lock->mutex.unlock();
    }
}

TkProgress::LockScope::~LockScope() {
    if (!lock_)
        return;
    // Searches from the back so the entry removed is the one this scope pushed most recently.
    auto it = std::find(tHeldLocks.rbegin(), tHeldLocks.rend(), lock_.get());
    if (it != tHeldLocks.rend())
        tHeldLocks.erase(std::next(it).base());
    lock_->mutex.unlock();
}

// A new native node starts with its own tree lock; addChildLocked replaces it with the parent's
// lock when the node joins a tree.
TkProgress::TkProgress(Passkey, std::int64_t totalUnitCount, double granularity)
    : backing_(std::make_unique<NativeBacking>())
    , accessSemaphore_(std::make_shared<ProgressTreeLock>())
    , granularity_(granularity) {
    native()->totalUnitCount = totalUnitCount;
}

// Backing handlers are not installed here: weak_from_this is still empty inside a constructor, so
// the factory installs them once the shared_ptr exists.
TkProgress::TkProgress(Passkey, std::shared_ptr<PlatformProgress> progress, const OperationQueue& queue,
                       double granularity)
    : backing_(PlatformProgressBacking::create(std::move(progress), queue))
    , accessSemaphore_(std::make_shared<ProgressTreeLock>())
    , granularity_(granularity) {}

TkProgress::~TkProgress() = default;

TkProgress::Ptr TkProgress::create(std::int64_t totalUnitCount, double granularity) {
    return std::make_shared<TkProgress>(Passkey{}, totalUnitCount, granularity);
}

TkProgress::Ptr TkProgress::create(std::int64_t totalUnitCount, const Ptr& parent,
                                   std::int64_t pendingUnitCount, double granularity) {
    // parent_ is set before addChild, which stores the portion and moves the node onto the
    // parent's tree lock.
    auto node = std::make_shared<TkProgress>(Passkey{}, totalUnitCount, granularity);
    if (parent) {
        node->parent_ = parent;
        parent->addChild(node, pendingUnitCount);
    }
    return node;
}

TkProgress::Ptr TkProgress::create(std::int64_t totalUnitCount, const OperationQueue& queue,
                                   double granularity) {
    // A current node is used once: after the child is made, resignCurrent on that node clears the
    // thread's current node and resigns its platform object.
    if (auto current = TkProgress::current()) {
        auto node = create(totalUnitCount, current->progress, current->pendingUnitCount, granularity);
        current->progress->resignCurrent();
        return node;
    }
    if (PlatformProgress::current()) {
        // The new platform object attaches itself to the current one; the node we make hangs below it
        // through its presenting object, which the platform parent holds.
        auto progress = PlatformProgress::withTotalUnitCount(1);
        // The platform object starts with a total of 1 and the new node is added for that one
        // unit, so finishing the node finishes the wrapper.
        auto parent = fromPlatform(progress, queue, defaultGranularity);
        return create(totalUnitCount, parent, 1, granularity);
    }
    return create(totalUnitCount, granularity);
}

TkProgress::Ptr TkProgress::create(std::shared_ptr<PlatformProgress> progress, const Ptr& parent,
                                   std::int64_t pendingUnitCount, const OperationQueue& queue,
                                   double granularity) {
    auto node = std::make_shared<TkProgress>(Passkey{}, std::move(progress), queue, granularity);
    node->parent_ = parent;
    // Stored before installing handlers so the portion is already right if a handler fires at
    // once; addChild stores it again when there is a parent.
    node->portionOfParent_ = pendingUnitCount;
    // Must come after make_shared, because the handlers capture weak_from_this.
    node->installBackingHandlers();
    if (parent)
        parent->addChild(node, pendingUnitCount);
    return node;
}

TkProgress::Ptr TkProgress::fromPlatform(const std::shared_ptr<PlatformProgress>& progress,
                                         const OperationQueue& queue, double granularity) {
    // Unwraps a BridgedNSProgress back to the node it presents instead of wrapping a wrapper; once
    // that node is gone, a new root wraps the object.
    if (auto bridged = std::dynamic_pointer_cast<BridgedNSProgress>(progress))
        if (auto node = bridged->progress())
            return node;
    return create(progress, nullptr, 0, queue, granularity);
}

void TkProgress::installBackingHandlers() {
    auto* backing = platform();
    // Weak captures keep the handlers, which the backing stores, from holding the node or the
    // backing alive.
    const std::weak_ptr<TkProgress> weakNode = weak_from_this();
    const std::weak_ptr<PlatformProgressBacking> weakBacking = std::get<1>(backing_);
    backing->setFractionCompletedUpdatedHandler([weakNode, weakBacking] {
        auto node = weakNode.lock();
        auto backing = weakBacking.lock();
        if (!node || !backing)
            return;
        // Platform code calls these handlers from outside the tree, so each takes the tree lock
        // itself before reading or notifying.
        LockScope lock(*node);
        const auto& progress = backing->progress();
        const double fraction = progress->fractionCompleted();
        // Complete only on exact equality, matching the native test in updateUnitCounts.
        const bool complete = progress->completedUnitCount() == progress->totalUnitCount();
        node->sendFractionCompletedNotifications(fraction, complete, {});
    });
    backing->setDescriptionUpdatedHandler([weakNode] {
        if (auto node = weakNode.lock()) {
            LockScope lock(*node);
            node->sendDescriptionNotifications();
        }
    });
    backing->setCancellationHandler([weakNode] {
        if (auto node = weakNode.lock()) {
            LockScope lock(*node);
            node->sendCancellationNotifications();
        }
    });
}

std::shared_ptr<ProgressTreeLock> TkProgress::treeLock() const {
    // treeLockField_ guards only the pointer, so a thread reading it while addChildLocked swaps it
    // sees either the old or the new lock.
    std::lock_guard lock(treeLockField_);
    return accessSemaphore_;
}

void TkProgress::setTreeLock(const std::shared_ptr<ProgressTreeLock>& lock) {
    std::lock_guard guard(treeLockField_);
    accessSemaphore_ = lock;
}

NativeBacking* TkProgress::native() const {
    const auto* native = std::get_if<0>(&backing_);
    return native ? native->get() : nullptr;
}

PlatformProgressBacking* TkProgress::platform() const {
    const auto* platform = std::get_if<1>(&backing_);
    return platform ? platform->get() : nullptr;
}

bool TkProgress::isPlatformBacked() const {
    return platform() != nullptr;
}

std::int64_t TkProgress::totalLocked() const {
    if (auto* n = native())
        return n->totalUnitCount;
    return platform()->progress()->totalUnitCount();
}

std::int64_t TkProgress::completedLocked() const {
    if (auto* n = native())
        return n->completedUnitCount;
    return platform()->progress()->completedUnitCount();
}

// Recursive: each native child is asked for its own fraction, all under the one tree lock.
double TkProgress::fractionLocked() const {
    auto* n = native();
    if (!n)
        return platform()->progress()->fractionCompleted();
    // Checked first, so 0 of 0 gives 1.0; the zero test after it keeps the division below from
    // dividing by zero when completed is negative.
    if (n->completedUnitCount >= n->totalUnitCount)
        return 1.0;
    if (n->totalUnitCount == 0)
        return 0.0;
    // Not clamped: children whose portions exceed the units still open can carry it above 1.0.
    double sum = 0.0;
    for (const auto& child : n->children)
        sum += child->fractionLocked() * static_cast<double>(child->portionOfParent_);
    // Example: total 10, completed 4, one child with portion 2 at 0.5 gives (4 + 1) / 10 = 0.5.
    return (static_cast<double>(n->completedUnitCount) + sum) / static_cast<double>(n->totalUnitCount);
}

bool TkProgress::isCancelledLocked() const {
    auto* n = native();
    if (!n)
        return platform()->progress()->isCancelled();
    // Cancellation is inherited by walking up parent_; a finished child has its parent_ reset, so
    // it no longer inherits.
    if (auto parent = parent_.lock(); parent && parent->isCancelledLocked())
        return true;
    return n->isCancelled;
}

QString TkProgress::descriptionLocked() const {
    if (auto* n = native())
        return n->localizedDescription;
    return platform()->progress()->localizedDescription();
}

QString TkProgress::additionalDescriptionLocked() const {
    if (auto* n = native())
        return n->localizedAdditionalDescription;
    return platform()->progress()->localizedAdditionalDescription();
}

std::int64_t TkProgress::totalUnitCount() const {
    LockScope lock(*this);
    return totalLocked();
}

std::int64_t TkProgress::completedUnitCount() const {
    LockScope lock(*this);
    return completedLocked();
}

double TkProgress::fractionCompleted() const {
    LockScope lock(*this);
    return fractionLocked();
}

bool TkProgress::isIndeterminate() const {
    LockScope lock(*this);
    if (auto* n = native())
        return n->totalUnitCount == 0 && n->completedUnitCount == 0;
    return platform()->progress()->isIndeterminate();
}

bool TkProgress::isCancelled() const {
    LockScope lock(*this);
    return isCancelledLocked();
}

QString TkProgress::localizedDescription() const {
    LockScope lock(*this);
    return descriptionLocked();
}

QString TkProgress::localizedAdditionalDescription() const {
    LockScope lock(*this);
    return additionalDescriptionLocked();
}

TkProgress::Ptr TkProgress::parent() const {
    LockScope lock(*this);
    return parent_.lock();
}

std::int64_t TkProgress::portionOfParent() const {
    LockScope lock(*this);
    return portionOfParent_;
}

std::vector<TkProgress::Ptr> TkProgress::children() const {
    LockScope lock(*this);
    // Returns a copy, so the caller's vector does not change as children finish.
    if (auto* n = native())
        return n->children;
    return {};
}

void TkProgress::setTotalUnitCount(std::int64_t value) {
    updateUnitCounts(value, std::nullopt);
}

void TkProgress::setCompletedUnitCount(std::int64_t value) {
    updateUnitCounts(std::nullopt, UnitCountChange::set(value));
}

void TkProgress::updateUnitCounts(std::optional<std::int64_t> total,
                                  std::optional<UnitCountChange> completed) {
    // The write is queued on the backing's queue, so a platform-backed node may not yet show it
    // when this call returns.
    if (auto* backing = platform()) {
        backing->queue()->async([self = shared_from_this(), total, completed] {
            LockScope lock(*self);
            const auto counts = self->platform()->writeUnitCounts(total, completed);
            self->sendFractionCompletedNotifications(counts.fraction, counts.complete, {});
        });
        return;
    }
    LockScope lock(*this);
    auto* n = native();
    if (total)
        n->totalUnitCount = *total;
    // An increment saturates: completed at max stays at max instead of wrapping negative.
    if (completed)
        n->completedUnitCount = completed->kind == UnitCountChange::Kind::Set
                                    ? completed->value
                                    : saturatingAdd(n->completedUnitCount, completed->value);
    sendFractionCompletedNotifications(fractionLocked(), n->completedUnitCount == n->totalUnitCount, {});
}

void TkProgress::sendFractionCompletedNotifications(double fraction, bool complete, const Step& finalStep) {
    auto parent = parent_.lock();
    // Completion path: the child leaves the parent's list and drops parent_ before the parent is
    // updated, so neither fractionLocked nor isCancelledLocked sees it again.
    if (complete && parent) {
        auto self = shared_from_this();
        auto* parentNative = parent->native();
        if (parentNative)
            std::erase(parentNative->children, self);
        parent_.reset();
        // Runs this method again with no parent, which reaches the granularity branch below; its
        // final step makes the parent announce its new fraction and then runs the caller's final
        // step, so completion climbs the tree one level at a time.
        Step again = [self, fraction, parent, finalStep] {
            self->sendFractionCompletedNotifications(
                fraction, true, [parent, finalStep] { parent->announceOwnFraction(finalStep); });
        };
        if (parentNative) {
            // The finished child's whole portion becomes completed units of the parent: portion 3
            // on a parent with 5 of 10 gives 8 of 10.
            parentNative->completedUnitCount =
                saturatingAdd(parentNative->completedUnitCount, portionOfParent_);
            again();
            return;
        }
        // A platform parent counts the finished child on its own queue. When that queue is not the
        // current one the lock is released meanwhile and taken again there, so no thread ever waits
        // on this tree's lock for work queued behind itself.
        auto presenter = native() ? std::static_pointer_cast<PlatformProgress>(bridgedNSProgress_)
                                  : platform()->progress();
        Step body = [parent, presenter, again] {
            if (presenter)
                parent->platform()->absorbChild(presenter.get());
            again();
        };
        const auto& queue = parent->platform()->queue();
        // Already on the parent's queue means the lock is held here, so the step runs inline
        // rather than queueing work that waits on this thread.
        if (queue->isCurrent()) {
            body();
        } else {
            queue->async([parent, body] {
                LockScope lock(*parent);
                body();
            });
        }
        return;
    }
    // A difference that is not a number is never at least the granularity.
    if (!(std::abs(fraction - lastNotifiedFractionCompleted_) >= granularity_)) {
        if (finalStep)
            finalStep();
        return;
    }
    const std::int64_t completed = completedLocked();
    const std::int64_t total = totalLocked();
    // Each handler gets values captured now and runs later on its own queue, so it runs without
    // the tree lock.
    for (const auto& [uuid, record] : fractionCompletedNotifications_)
        record.queue->async([handler = record.notification, completed, total, fraction] {
            handler(completed, total, fraction);
        });
    // Updated only when observers are told, so small steps add up until they reach the granularity
    // together.
    lastNotifiedFractionCompleted_ = fraction;
    // Passes the final step up, so it runs once, after the topmost parent has handled its own
    // fraction.
    if (parent)
        parent->announceOwnFraction(finalStep);
    else if (finalStep)
        finalStep();
}

void TkProgress::announceOwnFraction(const Step& finalStep) {
    // Recomputes from the locked state, so a parent whose counts now match its total completes and
    // climbs further itself.
    sendFractionCompletedNotifications(fractionLocked(), completedLocked() == totalLocked(), finalStep);
}

void TkProgress::setLocalizedDescription(const QString& value) {
    updateDescriptions(value, std::nullopt, false);
}

void TkProgress::setLocalizedAdditionalDescription(const QString& value) {
    updateDescriptions(std::nullopt, value, false);
}

void TkProgress::cancel() {
    updateDescriptions(std::nullopt, std::nullopt, true);
}

void TkProgress::updateDescriptions(const std::optional<QString>& description,
                                    const std::optional<QString>& additionalDescription, bool cancel) {
    if (auto* backing = platform()) {
        backing->queue()->async([self = shared_from_this(), description, additionalDescription, cancel] {
            LockScope lock(*self);
            self->platform()->writeDescriptions(description, additionalDescription, cancel);
            self->sendDescriptionNotifications();
            if (cancel)
                self->sendCancellationNotifications();
        });
        return;
    }
    LockScope lock(*this);
    auto* n = native();
    if (description)
        n->localizedDescription = *description;
    if (additionalDescription)
        n->localizedAdditionalDescription = *additionalDescription;
    // Only this node's flag is set; descendants report cancelled through isCancelledLocked walking
    // up to it.
    if (cancel)
        n->isCancelled = true;
    sendDescriptionNotifications();
    if (cancel)
        sendCancellationNotifications();
}

void TkProgress::sendDescriptionNotifications() {
    const QString description = descriptionLocked();
    const QString additional = additionalDescriptionLocked();
    for (const auto& [uuid, record] : descriptionNotifications_)
        record.queue->async(
            [handler = record.notification, description, additional] { handler(description, additional); });
}

void TkProgress::sendCancellationNotifications() {
    for (const auto& [uuid, record] : cancellationNotifications_)
        record.queue->async(record.notification);
    // Recurses through the native children so every observer below this node hears of the
    // cancellation.
    if (auto* n = native())
        for (const auto& child : n->children)
            child->sendCancellationNotifications();
}

void TkProgress::addChild(const Ptr& child, std::int64_t pendingUnitCount) {
    // A null child or the node itself is ignored before any lock is taken.
    if (!child || child.get() == this)
        return;
    LockScope lock(*this);
    addChildLocked(child, pendingUnitCount);
}

void TkProgress::addChildLocked(const Ptr& child, std::int64_t pendingUnitCount) {
    if (auto* n = native()) {
        // Duplicates are dropped before the portion or lock is touched, so re-adding changes
        // nothing.
        if (std::find(n->children.begin(), n->children.end(), child) != n->children.end())
            return;
        n->children.push_back(child);
    } else {
        // A platform parent cannot list TkProgress children; it gets the child's platform object,
        // made with the parent's queue when needed, and counts it itself.
        auto presenter = child->platformProgress(platform()->queue());
        platform()->progress()->addChild(presenter, pendingUnitCount);
    }
    // Holds the child's old lock while its portion and lock change, so a thread already in the
    // child waits; LockScope on such a thread then sees the new lock and retries.
    LockScope childLock(*child);
    child->portionOfParent_ = pendingUnitCount;
    // The whole subtree moves to this tree's lock, not only the child.
    setTreeLockOfSubtree(
        *child, treeLock(), [](TkProgress& node, const auto& lock) { node.setTreeLock(lock); },
        [](const TkProgress& node) {
            auto* native = node.native();
            return native ? native->children : std::vector<Ptr>{};
        });
}

ProgressObserverIdentifier TkProgress::addFractionCompletedObserver(const OperationQueue& queue,
                                                                    FractionCompletedHandler handler) {
    LockScope lock(*this);
    // A fresh UUID per observer; the returned identifier is the only way to remove that observer.
    const QUuid uuid = QUuid::createUuid();
    fractionCompletedNotifications_[uuid] = {std::move(handler), queue};
    return {uuid};
}

ProgressObserverIdentifier TkProgress::addDescriptionObserver(const OperationQueue& queue,
                                                              DescriptionHandler handler) {
    LockScope lock(*this);
    const QUuid uuid = QUuid::createUuid();
    descriptionNotifications_[uuid] = {std::move(handler), queue};
    return {uuid};
}

ProgressObserverIdentifier TkProgress::addCancellationObserver(const OperationQueue& queue,
                                                               CancellationHandler handler) {
    LockScope lock(*this);
    const QUuid uuid = QUuid::createUuid();
    cancellationNotifications_[uuid] = {std::move(handler), queue};
    return {uuid};
}

void TkProgress::removeFractionCompletedObserver(const ProgressObserverIdentifier& identifier) {
    LockScope lock(*this);
    // An identifier without a UUID removes nothing.
    if (identifier.uuid)
        fractionCompletedNotifications_.erase(*identifier.uuid);
}

void TkProgress::removeDescriptionObserver(const ProgressObserverIdentifier& identifier) {
    LockScope lock(*this);
    if (identifier.uuid)
        descriptionNotifications_.erase(*identifier.uuid);
}

void TkProgress::removeCancellationObserver(const ProgressObserverIdentifier& identifier) {
    LockScope lock(*this);
    if (identifier.uuid)
        cancellationNotifications_.erase(*identifier.uuid);
}

std::shared_ptr<PlatformProgress> TkProgress::platformProgress(const OperationQueue& queue) {
    LockScope lock(*this);
    return platformProgressLocked(queue);
}

std::shared_ptr<PlatformProgress> TkProgress::platformProgressLocked(const OperationQueue& queue) {
    if (auto* backing = platform())
        return backing->progress();
    // Made once and kept, so the queue passed on later calls is not used.
    if (!bridgedNSProgress_)
        bridgedNSProgress_ = BridgedNSProgress::create(shared_from_this(), queue);
    return bridgedNSProgress_;
}

void TkProgress::becomeCurrent(std::int64_t pendingUnitCount, const OperationQueue& queue) {
    auto self = shared_from_this();
    // Replaces any node already current on this thread.
    tCurrentNode = ParentReference{self, pendingUnitCount};
    std::shared_ptr<PlatformProgress> progress;
    if (auto* backing = platform()) {
        progress = backing->progress();
    } else {
        // A native node has no platform object to make current, so a platform child of the same
        // portion stands in for it and platform code creating progress meanwhile lands below that
        // child.
        progress = PlatformProgress::withTotalUnitCount(pendingUnitCount);
        // Kept alive by this node's list of children.
        (void)create(progress, self, pendingUnitCount, queue, defaultGranularity);
    }
    progress->becomeCurrent(pendingUnitCount);
}

std::optional<ParentReference> TkProgress::current() {
    return tCurrentNode;
}

void TkProgress::resignCurrent() {
    // The thread's current node is cleared only when it is this node.
    if (tCurrentNode && tCurrentNode->progress.get() == this)
        tCurrentNode.reset();
    const auto platformCurrent = PlatformProgress::current();
    if (!platformCurrent)
        return;
    if (auto* backing = platform()) {
        backing->progress()->resignCurrent();
        return;
    }
    std::shared_ptr<PlatformProgress> resigning;
    {
        LockScope lock(*this);
        for (const auto& child : native()->children) {
            // Looks for the child whose platform object is the platform's current one; a child
            // without a BridgedNSProgress gets one here, made with the main queue.
            auto object = child->platformProgressLocked(mainOperationQueue());
            if (object == platformCurrent) {
                resigning = object;
                break;
            }
        }
    }
    // Outside the lock: resigning may count pending units, which platform code observes.
    if (resigning)
        resigning->resignCurrent();
}

QString TkProgress::debugDescription() const {
    LockScope lock(*this);
    return debugDescriptionLocked();
}

QString TkProgress::debugDescriptionLocked() const {
    const auto parent = parent_.lock();
    // One line per node: identity, parent, fraction, counts, and the portion when a parent exists.
    QString line = QStringLiteral("<TkProgress ") + identity(this) + QStringLiteral(")> : Parent: ") +
                   (parent ? identity(parent.get()) : QStringLiteral("nil")) +
                   QStringLiteral(" / Fraction completed: ") + shortestDecimal(fractionLocked()) +
                   QStringLiteral(" / Completed: ") + QString::number(completedLocked()) +
                   QStringLiteral(" of ") + QString::number(totalLocked());
    if (parent)
        line +=
            QStringLiteral(" (") + QString::number(portionOfParent_) + QStringLiteral(" units of parent)");
    if (auto* n = native()) {
        line += QLatin1Char(' ') + n->debugDescriptionSuffix;
        for (const auto& child : n->children)
            for (const auto& childLine : child->debugDescriptionLocked().split(QLatin1Char('\n')))
                line += QStringLiteral("\n\t") + childLine;
    } else {
        line += QStringLiteral(" (wrapping: ") + identity(platform()->progress().get()) + QLatin1Char(')');
    }
    return line;
}

} // namespace signet
