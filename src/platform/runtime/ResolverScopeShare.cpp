/*
 * Hands out an object service again while anyone still owns it: the map keeps only a weak form,
 * and once that has expired the next lookup makes and records a new one.
 */
#include "platform/runtime/ResolverScopeShare.h"

#include "platform/runtime/ResolverRegistration.h"

namespace signet {

namespace {

// Maps start with room for this many services.
constexpr qsizetype initialRoom = 32;

} // namespace

ResolverScopeShare::ResolverScopeShare() {
    cachedServices_.reserve(initialRoom);
}

std::optional<std::any> ResolverScopeShare::resolve(ResolverRegistration& registration, Resolver& resolver,
                                                    const std::any& args) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = cachedServices_.constFind(registration.cacheKey()); it != cachedServices_.constEnd())
            if (auto alive = registration.lock(it->service))
                return alive;
    }
    // Made outside the lock; concurrent callers may each make one, and the last inserted entry
    // wins.
    auto service = registration.resolveService(resolver, args);
    if (service && registration.isObject()) {
        std::lock_guard lock(mutex_);
        cachedServices_.insert(registration.cacheKey(), BoxWeak{registration.weakOf(*service)});
    }
    return service;
}

} // namespace signet
