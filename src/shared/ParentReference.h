#pragma once

#include <cstdint>
#include <memory>

namespace signet {

class TkProgress;

// A thread's current progress node and how many of its units the next node created under it is
// to stand for.
struct ParentReference {
    std::shared_ptr<TkProgress> progress;
    std::int64_t pendingUnitCount = 0;
};

} // namespace signet
