/*
 * Bridges a native progress node to a PlatformProgress. create copies the node's counts, texts and
 * cancelled state, then registers three observers whose callbacks, run on the given queue, refresh
 * those stored values. The setters store locally first, then push the change to the node. The
 * destructor unregisters the observers by their saved identifiers.
 */
#include "shared/BridgedNSProgress.h"

#include "shared/TkProgress.h"
#include "shared/TkProgress_p.h"

namespace signet {

BridgedNSProgress::BridgedNSProgress(Passkey)
    : PlatformProgress(0) {}

BridgedNSProgress::~BridgedNSProgress() {
    auto node = progress_.lock();
    // If the node is gone, its observer tables went with it, so there is nothing to unregister.
    if (!node)
        return;
    // The entries are erased under the node's lock, so no later change to the node can reach this
    // bridge through its tables.
    TkProgress::LockScope lock(*node);
    if (fractionCompletedIdentifier_.uuid)
        node->fractionCompletedNotifications_.erase(*fractionCompletedIdentifier_.uuid);
    if (descriptionIdentifier_.uuid)
        node->descriptionNotifications_.erase(*descriptionIdentifier_.uuid);
    if (cancellationIdentifier_.uuid)
        node->cancellationNotifications_.erase(*cancellationIdentifier_.uuid);
}

std::shared_ptr<BridgedNSProgress> BridgedNSProgress::create(const std::shared_ptr<TkProgress>& progress,
                                                             const OperationQueue& queue) {
    auto bridged = std::make_shared<BridgedNSProgress>(Passkey{});
    bridged->progress_ = progress;
    bridged->storeTotalUnitCount(progress->totalLocked());
    bridged->storeCompletedUnitCount(progress->completedLocked());
    bridged->storeLocalizedDescription(progress->descriptionLocked());
    bridged->storeLocalizedAdditionalDescription(progress->additionalDescriptionLocked());
    // A node that is already cancelled is cancelled here too, rather than waiting for a
    // notification.
    if (auto* native = progress->native(); native && native->isCancelled)
        bridged->cancel();

    // Registered straight into the tables: the caller already holds the tree lock.
    const std::weak_ptr<BridgedNSProgress> weak = bridged;
    const QUuid fraction = QUuid::createUuid();
    progress->fractionCompletedNotifications_[fraction] = {
        [weak](std::int64_t completed, std::int64_t total, double) {
            if (auto self = weak.lock()) {
                self->storeCompletedUnitCount(completed);
                self->storeTotalUnitCount(total);
            }
        },
        queue};
    bridged->fractionCompletedIdentifier_.uuid = fraction;
    const QUuid description = QUuid::createUuid();
    progress->descriptionNotifications_[description] = {
        [weak](const QString& text, const QString& additional) {
            if (auto self = weak.lock()) {
                self->storeLocalizedDescription(text);
                self->storeLocalizedAdditionalDescription(additional);
            }
        },
        queue};
    bridged->descriptionIdentifier_.uuid = description;
    const QUuid cancellation = QUuid::createUuid();
    progress->cancellationNotifications_[cancellation] = {[weak] {
                                                              if (auto self = weak.lock())
                                                                  self->cancel();
                                                          },
                                                          queue};
    bridged->cancellationIdentifier_.uuid = cancellation;
    return bridged;
}

void BridgedNSProgress::setTotalUnitCount(std::int64_t value) {
    storeTotalUnitCount(value);
    if (auto node = progress_.lock())
        node->updateUnitCounts(totalUnitCount(), std::nullopt);
}

void BridgedNSProgress::setCompletedUnitCount(std::int64_t value) {
    storeCompletedUnitCount(value);
    if (auto node = progress_.lock())
        node->updateUnitCounts(std::nullopt, UnitCountChange::set(completedUnitCount()));
}

double BridgedNSProgress::fractionCompleted() const {
    if (auto node = progress_.lock())
        return node->fractionCompleted();
    return 0.0;
}

void BridgedNSProgress::setLocalizedDescription(const QString& value) {
    storeLocalizedDescription(value);
    if (auto node = progress_.lock())
        node->updateDescriptions(localizedDescription(), std::nullopt, false);
}

void BridgedNSProgress::setLocalizedAdditionalDescription(const QString& value) {
    storeLocalizedAdditionalDescription(value);
    if (auto node = progress_.lock())
        node->updateDescriptions(std::nullopt, localizedAdditionalDescription(), false);
}

} // namespace signet
