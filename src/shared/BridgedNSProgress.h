#pragma once

#include "platform/runtime/PlatformProgress.h"
#include "shared/OperationQueue.h"
#include "shared/ProgressObserverIdentifier.h"

#include <memory>

namespace signet {

class TkProgress;

// Presents a native progress node to platform code as a PlatformProgress: observers on the node
// keep the stored counts and texts up to date on the queue it was made for, and changes made
// through the setters go back to the node. Refers to the node weakly; once the node is gone it
// keeps its last values, reports fraction 0.0 and forwards nothing.
class BridgedNSProgress final : public PlatformProgress {
    struct Passkey {};

public:
    explicit BridgedNSProgress(Passkey);
    ~BridgedNSProgress() override;

    // Called with the node's tree lock held.
    [[nodiscard]] static std::shared_ptr<BridgedNSProgress>
    create(const std::shared_ptr<TkProgress>& progress, const OperationQueue& queue);

    [[nodiscard]] std::shared_ptr<TkProgress> progress() const { return progress_.lock(); }

    void setTotalUnitCount(std::int64_t value) override;
    void setCompletedUnitCount(std::int64_t value) override;
    [[nodiscard]] double fractionCompleted() const override;
    void setLocalizedDescription(const QString& value) override;
    void setLocalizedAdditionalDescription(const QString& value) override;

private:
    std::weak_ptr<TkProgress> progress_;
    ProgressObserverIdentifier fractionCompletedIdentifier_;
    ProgressObserverIdentifier descriptionIdentifier_;
    ProgressObserverIdentifier cancellationIdentifier_;
};

} // namespace signet
