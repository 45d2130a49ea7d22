#pragma once

#include "shared/TkProgress.h"

#include <mutex>

namespace signet {

// The lock one progress tree shares. Every acquire and release happens on one thread; a thread
// that already holds it (an announcement reading a platform object that reads the tree back)
// goes on without taking it again.
struct ProgressTreeLock {
    std::mutex mutex;
};

// A native node's own counts, texts, cancelled flag and unfinished children.
struct NativeBacking {
    std::int64_t totalUnitCount = 0;
    std::int64_t completedUnitCount = 0;
    QString localizedDescription;
    QString localizedAdditionalDescription;
    bool isCancelled = false;
    std::vector<TkProgress::Ptr> children;
    QString debugDescriptionSuffix = QStringLiteral("(native)");
};

// Holds a node's tree lock for a scope, unless the calling thread holds it already. Waits again
// when the node moved to another tree's lock meanwhile.
class TkProgress::LockScope {
public:
    explicit LockScope(const TkProgress& node);
    ~LockScope();
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    std::shared_ptr<ProgressTreeLock> lock_;
};

// Adds without overflowing: a count that would leave the 64-bit range stays at its end.
[[nodiscard]] std::int64_t saturatingAdd(std::int64_t a, std::int64_t b);

} // namespace signet
