/*
 * Wraps a PlatformProgress so that a progress node can write counts and descriptions and hear
 * about changes others make. Each write runs inside a WritingScope, which lists the backing in a
 * thread-local vector. Observation callbacks firing on that thread meanwhile are dropped. Any
 * other change copies the matching handler under the mutex and posts it to the backing's queue.
 */
#include "shared/PlatformProgressBacking.h"

#include "platform/runtime/PlatformProgress.h"
#include "shared/TkProgress_p.h"

#include <algorithm>

namespace signet {

namespace {

// The backings writing to their progress on this thread. One set per thread, shared by every
// backing, so nothing is left behind when a backing goes away.
thread_local std::vector<const PlatformProgressBacking*> tWriting;

} // namespace

// Pushes the backing when made and removes one matching entry when destroyed, so nested scopes for
// the same backing unwind one at a time.
class PlatformProgressBacking::WritingScope {
public:
    explicit WritingScope(const PlatformProgressBacking* backing)
        : backing_(backing) {
        tWriting.push_back(backing);
    }
    ~WritingScope() {
        // Searching from the back removes the innermost entry; std::next(it).base() is the forward
        // iterator of that same element.
        auto it = std::find(tWriting.rbegin(), tWriting.rend(), backing_);
        if (it != tWriting.rend())
            tWriting.erase(std::next(it).base());
    }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    const PlatformProgressBacking* backing_;
};

std::shared_ptr<PlatformProgressBacking>
PlatformProgressBacking::create(std::shared_ptr<PlatformProgress> progress, OperationQueue queue) {
    auto backing =
        std::make_shared<PlatformProgressBacking>(Passkey{}, std::move(progress), std::move(queue));
    // This must come after make_shared, because weak_from_this is empty inside the constructor and
    // observers registered there could never reach the backing.
    backing->startObserving();
    return backing;
}

PlatformProgressBacking::PlatformProgressBacking(Passkey, std::shared_ptr<PlatformProgress> progress,
                                                 OperationQueue queue)
    : progress_(std::move(progress))
    , queue_(std::move(queue)) {}

PlatformProgressBacking::~PlatformProgressBacking() {
    // Invalidating the observations stops callbacks from the shared progress, which can outlive
    // this backing.
    for (auto& observation : kvoObservations_)
        observation.invalidate();
    kvoObservations_.clear();
}

void PlatformProgressBacking::setFractionCompletedUpdatedHandler(Handler handler) {
    std::lock_guard lock(handlersMutex_);
    fractionCompletedUpdatedHandler_ = std::move(handler);
}

void PlatformProgressBacking::setIndeterminateHandler(Handler handler) {
    std::lock_guard lock(handlersMutex_);
    indeterminateHandler_ = std::move(handler);
}

void PlatformProgressBacking::setDescriptionUpdatedHandler(Handler handler) {
    std::lock_guard lock(handlersMutex_);
    descriptionUpdatedHandler_ = std::move(handler);
}

void PlatformProgressBacking::setCancellationHandler(Handler handler) {
    std::lock_guard lock(handlersMutex_);
    cancellationHandler_ = std::move(handler);
}

void PlatformProgressBacking::startObserving() {
    const std::weak_ptr<PlatformProgressBacking> weak = weak_from_this();
    // Each observation captures only a weak pointer and a member pointer, so it does not keep the
    // backing alive and does nothing once the backing is gone.
    auto watch = [&](ProgressKey key, Handler PlatformProgressBacking::*handler) {
        kvoObservations_.push_back(progress_->observe(key, [weak, handler] {
            if (auto backing = weak.lock())
                backing->observedChange(handler);
        }));
    };
    watch(ProgressKey::FractionCompleted, &PlatformProgressBacking::fractionCompletedUpdatedHandler_);
    watch(ProgressKey::Indeterminate, &PlatformProgressBacking::indeterminateHandler_);
    watch(ProgressKey::Cancelled, &PlatformProgressBacking::cancellationHandler_);
    watch(ProgressKey::LocalizedDescription, &PlatformProgressBacking::descriptionUpdatedHandler_);
    // Both description keys share one handler, so a change to either fires
    // descriptionUpdatedHandler_.
    watch(ProgressKey::LocalizedAdditionalDescription, &PlatformProgressBacking::descriptionUpdatedHandler_);
}

void PlatformProgressBacking::observedChange(Handler PlatformProgressBacking::*handler) {
    // Changes this thread is making inside a WritingScope are the backing's own and are not
    // reported.
    if (isWritingOnThisThread())
        return;
    Handler run;
    {
        std::lock_guard lock(handlersMutex_);
        // The handler is copied under the lock and posted outside it, so a concurrent setter
        // cannot replace the function while it is being queued.
        run = this->*handler;
    }
    if (run)
        queue_->async(std::move(run));
}

bool PlatformProgressBacking::isWritingOnThisThread() const {
    return std::find(tWriting.begin(), tWriting.end(), this) != tWriting.end();
}

PlatformProgressBacking::Counts
PlatformProgressBacking::writeUnitCounts(std::optional<std::int64_t> total,
                                         std::optional<UnitCountChange> completed) {
    {
        WritingScope writing(this);
        if (total)
            progress_->setTotalUnitCount(*total);
        if (completed) {
            if (completed->kind == UnitCountChange::Kind::Set) {
                if (progress_->completedUnitCount() != completed->value)
                    progress_->setCompletedUnitCount(completed->value);
            } else {
                // The non-Set kind adds value to the current count through saturatingAdd; for
                // example, completed 3 plus 2 gives 5.
                progress_->setCompletedUnitCount(
                    saturatingAdd(progress_->completedUnitCount(), completed->value));
            }
        }
    }
    // These reads happen after the scope has closed. complete is true when completed equals total;
    // for example, 5 of 5 gives true and 4 of 5 gives false.
    const double fraction = progress_->fractionCompleted();
    return {progress_->completedUnitCount() == progress_->totalUnitCount(), fraction};
}

void PlatformProgressBacking::writeDescriptions(const std::optional<QString>& description,
                                                const std::optional<QString>& additionalDescription,
                                                bool cancel) {
    WritingScope writing(this);
    if (description)
        progress_->setLocalizedDescription(*description);
    if (additionalDescription)
        progress_->setLocalizedAdditionalDescription(*additionalDescription);
    if (cancel)
        progress_->cancel();
}

bool PlatformProgressBacking::absorbChild(const PlatformProgress* child) {
    WritingScope writing(this);
    return progress_->absorbChild(child);
}

} // namespace signet
