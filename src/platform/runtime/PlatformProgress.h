#pragma once

#include "platform/runtime/ProgressObservation.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <QString>
#include <vector>

namespace signet {

struct ProgressObserverList;

// The observable properties of a PlatformProgress.
enum class ProgressKey {
    TotalUnitCount,
    CompletedUnitCount,
    FractionCompleted,
    Indeterminate,
    Cancelled,
    LocalizedDescription,
    LocalizedAdditionalDescription,
};

// A host progress object: unit counts, a fraction weighted over its children, two texts and a
// cancelled flag, with a per-thread current progress that new progress objects attach to.
// Observers are called synchronously on the thread that made the change, never under a lock.
// A child that finishes (completed >= total > 0) leaves its parent and its pending units are added
// to the parent's completed count. Held through std::shared_ptr; the setters are virtual so that a
// subclass can forward changes elsewhere, and store*() writes the stored values only.
class PlatformProgress : public std::enable_shared_from_this<PlatformProgress> {
public:
    explicit PlatformProgress(std::int64_t totalUnitCount = 0);
    virtual ~PlatformProgress();
    PlatformProgress(const PlatformProgress&) = delete;
    PlatformProgress& operator=(const PlatformProgress&) = delete;

    // A new progress attached to the thread's current progress, if any, for its pending units.
    [[nodiscard]] static std::shared_ptr<PlatformProgress> withTotalUnitCount(std::int64_t totalUnitCount);
    // The calling thread's current progress, or nullptr.
    [[nodiscard]] static std::shared_ptr<PlatformProgress> current();

    [[nodiscard]] virtual std::int64_t totalUnitCount() const;
    virtual void setTotalUnitCount(std::int64_t value);
    [[nodiscard]] virtual std::int64_t completedUnitCount() const;
    virtual void setCompletedUnitCount(std::int64_t value);
    [[nodiscard]] virtual double fractionCompleted() const;
    [[nodiscard]] bool isIndeterminate() const;
    [[nodiscard]] bool isFinished() const;

    [[nodiscard]] virtual QString localizedDescription() const;
    virtual void setLocalizedDescription(const QString& value);
    [[nodiscard]] virtual QString localizedAdditionalDescription() const;
    virtual void setLocalizedAdditionalDescription(const QString& value);

    [[nodiscard]] bool isCancelled() const;
    // Cancels this progress and its children.
    void cancel();

    void addChild(const std::shared_ptr<PlatformProgress>& child, std::int64_t pendingUnitCount);
    // Takes a child out and adds its pending units to the completed count, once; false when the
    // child is not (or no longer) one of ours.
    bool absorbChild(const PlatformProgress* child);
    [[nodiscard]] std::size_t childCount() const;

    // Makes this the thread's current progress: the next progress created with withTotalUnitCount()
    // on this thread becomes its child for pendingUnitCount units.
    void becomeCurrent(std::int64_t pendingUnitCount);
    // Ends it; when no child was attached meanwhile, the pending units count as completed.
    void resignCurrent();

    [[nodiscard]] ProgressObservation observe(ProgressKey key, std::function<void()> callback);

protected:
    void storeTotalUnitCount(std::int64_t value);
    void storeCompletedUnitCount(std::int64_t value);
    void storeLocalizedDescription(const QString& value);
    void storeLocalizedAdditionalDescription(const QString& value);

private:
    struct Child {
        std::shared_ptr<PlatformProgress> progress;
        std::int64_t pendingUnitCount;
    };
    void changeCounts(std::optional<std::int64_t> total, std::optional<std::int64_t> completed,
                      std::int64_t addCompleted);
    void childDidChange(const PlatformProgress* child);
    void notify(std::initializer_list<ProgressKey> keys);
    [[nodiscard]] std::shared_ptr<PlatformProgress> parent() const;

    mutable std::mutex mutex_;
    std::int64_t total_;
    std::int64_t completed_ = 0;
    QString description_;
    QString additionalDescription_;
    bool cancelled_ = false;
    std::vector<Child> children_;
    std::weak_ptr<PlatformProgress> parent_;
    std::shared_ptr<ProgressObserverList> observers_;
};

} // namespace signet
