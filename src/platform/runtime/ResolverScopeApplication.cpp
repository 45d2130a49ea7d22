#include "platform/runtime/ResolverScopeApplication.h"

#include "platform/runtime/ResolverRegistration.h"

namespace signet {

namespace {

// Maps start with room for this many services.
constexpr qsizetype initialRoom = 32;

} // namespace

ResolverScopeApplication::ResolverScopeApplication() {
    cachedServices_.reserve(initialRoom);
}

std::optional<std::any> ResolverScopeApplication::resolve(ResolverRegistration& registration,
                                                          Resolver& resolver, const std::any& args) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = cachedServices_.constFind(registration.cacheKey()); it != cachedServices_.constEnd())
            return *it;
    }
    // The factory runs outside the lock: two threads may both make it, and the later one stays.
    auto service = registration.resolveService(resolver, args);
    if (service) {
        std::lock_guard lock(mutex_);
        cachedServices_.insert(registration.cacheKey(), *service);
    }
    return service;
}

} // namespace signet
