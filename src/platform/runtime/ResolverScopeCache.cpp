#include "platform/runtime/ResolverScopeCache.h"

namespace signet {

namespace {

// Maps start with room for this many services.
constexpr qsizetype initialRoom = 32;

} // namespace

void ResolverScopeCache::empty() {
    std::lock_guard lock(mutex_);
    cachedServices_.clear();
    cachedServices_.reserve(initialRoom);
}

} // namespace signet
