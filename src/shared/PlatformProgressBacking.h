#pragma once

#include "platform/runtime/ProgressObservation.h"
#include "shared/OperationQueue.h"
#include "shared/UnitCountChange.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QString>
#include <vector>

namespace signet {

class PlatformProgress;

// Where a platform-backed progress node keeps its counts: a wrapped PlatformProgress, watched for
// changes that others make. The backing's own writes happen with a per-thread writing flag raised,
// so they are not reported back as outside changes. Handlers run on the backing's queue.
class PlatformProgressBacking : public std::enable_shared_from_this<PlatformProgressBacking> {
    struct Passkey {};

public:
    using Handler = std::function<void()>;
    struct Counts {
        bool complete;
        double fraction;
    };

    [[nodiscard]] static std::shared_ptr<PlatformProgressBacking>
    create(std::shared_ptr<PlatformProgress> progress, OperationQueue queue);
    PlatformProgressBacking(Passkey, std::shared_ptr<PlatformProgress> progress, OperationQueue queue);
    ~PlatformProgressBacking();
    PlatformProgressBacking(const PlatformProgressBacking&) = delete;
    PlatformProgressBacking& operator=(const PlatformProgressBacking&) = delete;

    [[nodiscard]] const std::shared_ptr<PlatformProgress>& progress() const { return progress_; }
    [[nodiscard]] const OperationQueue& queue() const { return queue_; }

    void setFractionCompletedUpdatedHandler(Handler handler);
    void setIndeterminateHandler(Handler handler);
    void setDescriptionUpdatedHandler(Handler handler);
    void setCancellationHandler(Handler handler);

    // Writes the counts (a completed count the progress already has is not written again) and
    // reads back (completed == total, fraction). Runs where it is called.
    Counts writeUnitCounts(std::optional<std::int64_t> total, std::optional<UnitCountChange> completed);
    void writeDescriptions(const std::optional<QString>& description,
                           const std::optional<QString>& additionalDescription, bool cancel);
    // Hands a finished child's units to the wrapped progress, once.
    bool absorbChild(const PlatformProgress* child);

    [[nodiscard]] bool isWritingOnThisThread() const;

private:
    class WritingScope;
    void startObserving();
    void observedChange(Handler PlatformProgressBacking::*handler);

    std::shared_ptr<PlatformProgress> progress_;
    OperationQueue queue_;
    mutable std::mutex handlersMutex_;
    Handler fractionCompletedUpdatedHandler_;
    Handler indeterminateHandler_;
    Handler descriptionUpdatedHandler_;
    Handler cancellationHandler_;
    std::vector<ProgressObservation> kvoObservations_;
};

} // namespace signet
