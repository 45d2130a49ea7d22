#pragma once

#include "shared/OperationQueue.h"
#include "shared/ParentReference.h"
#include "shared/ProgressObserverIdentifier.h"
#include "shared/UnitCountChange.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <QString>
#include <variant>
#include <vector>

namespace signet {

class BridgedNSProgress;
class PlatformProgress;
class PlatformProgressBacking;
struct NativeBacking;
struct ProgressTreeLock;

// A node of a progress tree. A node counts its work in units; a child stands for a number of its
// parent's units (its portion), the parent's fraction weights each unfinished child's fraction by
// that portion, and a child whose completed count reaches its total leaves the tree and its portion
// is added to the parent's completed count. A node's counts live in the node (native) or in a
// PlatformProgress it wraps. One lock guards a whole tree; observers are told on their own queues,
// never under the lock. Every operation may be called on any thread.
class TkProgress : public std::enable_shared_from_this<TkProgress> {
    struct Passkey {};

public:
    using Ptr = std::shared_ptr<TkProgress>;
    using FractionCompletedHandler =
        std::function<void(std::int64_t completed, std::int64_t total, double fraction)>;
    using DescriptionHandler =
        std::function<void(const QString& description, const QString& additionalDescription)>;
    using CancellationHandler = std::function<void()>;

    inline static constexpr double defaultGranularity = 0.01;

    // A root node.
    [[nodiscard]] static Ptr create(std::int64_t totalUnitCount, double granularity = defaultGranularity);
    // A node added at once to parent (when given) for pendingUnitCount of its units.
    [[nodiscard]] static Ptr create(std::int64_t totalUnitCount, const Ptr& parent,
                                    std::int64_t pendingUnitCount, double granularity = defaultGranularity);
    // A node under whatever is current on the calling thread: the current node, else the thread's
    // current PlatformProgress, else nothing (a root).
    [[nodiscard]] static Ptr create(std::int64_t totalUnitCount, const OperationQueue& queue,
                                    double granularity = defaultGranularity);
    // A node whose counts, texts and cancelled flag are those of progress; it applies its own changes
    // on queue and follows changes others make to progress.
    [[nodiscard]] static Ptr create(std::shared_ptr<PlatformProgress> progress, const Ptr& parent,
                                    std::int64_t pendingUnitCount, const OperationQueue& queue,
                                    double granularity = defaultGranularity);
    // The node a BridgedNSProgress presents while that node lives, else a new root wrapping progress.
    [[nodiscard]] static Ptr fromPlatform(const std::shared_ptr<PlatformProgress>& progress,
                                          const OperationQueue& queue = mainOperationQueue(),
                                          double granularity = defaultGranularity);

    TkProgress(Passkey, std::int64_t totalUnitCount, double granularity);
    TkProgress(Passkey, std::shared_ptr<PlatformProgress> progress, const OperationQueue& queue,
               double granularity);
    ~TkProgress();
    TkProgress(const TkProgress&) = delete;
    TkProgress& operator=(const TkProgress&) = delete;

    [[nodiscard]] std::int64_t totalUnitCount() const;
    [[nodiscard]] std::int64_t completedUnitCount() const;
    [[nodiscard]] double fractionCompleted() const;
    [[nodiscard]] bool isIndeterminate() const;
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] QString localizedDescription() const;
    [[nodiscard]] QString localizedAdditionalDescription() const;
    [[nodiscard]] double granularity() const { return granularity_; }
    [[nodiscard]] bool isPlatformBacked() const;
    // The parent while this node is unfinished, else nullptr.
    [[nodiscard]] Ptr parent() const;
    [[nodiscard]] std::int64_t portionOfParent() const;
    // The unfinished children of a native node, in order of adding; empty for a platform-backed one.
    [[nodiscard]] std::vector<Ptr> children() const;

    void setTotalUnitCount(std::int64_t value);
    void setCompletedUnitCount(std::int64_t value);
    template <std::integral Int> void incrementCompletedUnitCount(Int delta) {
        updateUnitCounts(std::nullopt, UnitCountChange::increment(toCount(delta)));
    }
    void updateUnitCounts(std::optional<std::int64_t> total, std::optional<UnitCountChange> completed);
    void setLocalizedDescription(const QString& value);
    void setLocalizedAdditionalDescription(const QString& value);
    void cancel();
    void updateDescriptions(const std::optional<QString>& description,
                            const std::optional<QString>& additionalDescription, bool cancel);
    // Adds child for pendingUnitCount of this node's units; the child and everything below it
    // share this tree's lock from then on. Adding a child already in the list changes nothing.
    void addChild(const Ptr& child, std::int64_t pendingUnitCount);

    ProgressObserverIdentifier addFractionCompletedObserver(const OperationQueue& queue,
                                                            FractionCompletedHandler handler);
    ProgressObserverIdentifier addDescriptionObserver(const OperationQueue& queue,
                                                      DescriptionHandler handler);
    ProgressObserverIdentifier addCancellationObserver(const OperationQueue& queue,
                                                       CancellationHandler handler);
    void removeFractionCompletedObserver(const ProgressObserverIdentifier& identifier);
    void removeDescriptionObserver(const ProgressObserverIdentifier& identifier);
    void removeCancellationObserver(const ProgressObserverIdentifier& identifier);

    // The PlatformProgress for platform code: the wrapped one, or the node's BridgedNSProgress,
    // made on first demand with queue and then kept.
    [[nodiscard]] std::shared_ptr<PlatformProgress>
    platformProgress(const OperationQueue& queue = mainOperationQueue());

    // Makes this node the thread's current node: the next node created with the implicit-parent form
    // on this thread becomes its child for pendingUnitCount units, and platform progress created
    // meanwhile reaches it through a new child of the same portion.
    void becomeCurrent(std::int64_t pendingUnitCount, const OperationQueue& queue = mainOperationQueue());
    [[nodiscard]] static std::optional<ParentReference> current();
    void resignCurrent();

    // This node and its native descendants, one line each, indented by depth with tabs.
    [[nodiscard]] QString debugDescription() const;

private:
    friend class BridgedNSProgress;
    class LockScope;
    using Step = std::function<void()>;
    struct FractionRecord {
        FractionCompletedHandler notification;
        OperationQueue queue;
    };
    struct DescriptionRecord {
        DescriptionHandler notification;
        OperationQueue queue;
    };
    struct CancellationRecord {
        CancellationHandler notification;
        OperationQueue queue;
    };

    template <std::integral Int> static std::int64_t toCount(Int value) {
        if constexpr (std::is_unsigned_v<Int> && sizeof(Int) >= sizeof(std::int64_t)) {
            if (value > static_cast<Int>(std::numeric_limits<std::int64_t>::max()))
                return std::numeric_limits<std::int64_t>::max();
        }
        return static_cast<std::int64_t>(value);
    }

    [[nodiscard]] std::shared_ptr<ProgressTreeLock> treeLock() const;
    void setTreeLock(const std::shared_ptr<ProgressTreeLock>& lock);
    [[nodiscard]] NativeBacking* native() const;
    [[nodiscard]] PlatformProgressBacking* platform() const;
    void installBackingHandlers();

    // The *Locked members expect the tree lock to be held by the calling thread.
    [[nodiscard]] std::int64_t totalLocked() const;
    [[nodiscard]] std::int64_t completedLocked() const;
    [[nodiscard]] double fractionLocked() const;
    [[nodiscard]] bool isCancelledLocked() const;
    [[nodiscard]] QString descriptionLocked() const;
    [[nodiscard]] QString additionalDescriptionLocked() const;
    [[nodiscard]] std::shared_ptr<PlatformProgress> platformProgressLocked(const OperationQueue& queue);
    [[nodiscard]] QString debugDescriptionLocked() const;
    void addChildLocked(const Ptr& child, std::int64_t pendingUnitCount);

    void sendFractionCompletedNotifications(double fraction, bool complete, const Step& finalStep);
    void announceOwnFraction(const Step& finalStep);
    void sendDescriptionNotifications();
    void sendCancellationNotifications();

    std::variant<std::unique_ptr<NativeBacking>, std::shared_ptr<PlatformProgressBacking>> backing_;
    mutable std::mutex treeLockField_;
    std::shared_ptr<ProgressTreeLock> accessSemaphore_;
    std::weak_ptr<TkProgress> parent_;
    std::int64_t portionOfParent_ = 0;
    const double granularity_;
    std::map<QUuid, CancellationRecord> cancellationNotifications_;
    std::map<QUuid, FractionRecord> fractionCompletedNotifications_;
    std::map<QUuid, DescriptionRecord> descriptionNotifications_;
    double lastNotifiedFractionCompleted_ = 0.0;
    std::shared_ptr<BridgedNSProgress> bridgedNSProgress_;
};

} // namespace signet
