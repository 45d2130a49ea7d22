/*
 * Shares object services among the resolutions nested in one outermost call: the depth counts the
 * nesting, inner results are kept by cache key, and all are dropped when the depth returns to 0.
 */
#include "platform/runtime/ResolverScopeGraph.h"

#include "platform/runtime/ResolverRegistration.h"

namespace signet {

namespace {

// Maps start with room for this many services.
constexpr qsizetype initialRoom = 32;

} // namespace

ResolverScopeGraph::ResolverScopeGraph() {
    graph_.reserve(initialRoom);
}

std::optional<std::any> ResolverScopeGraph::resolve(ResolverRegistration& registration, Resolver& resolver,
                                                    const std::any& args) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = graph_.constFind(registration.cacheKey()); it != graph_.constEnd() && it->has_value())
            return *it;
        // Raised before the factory runs, so any resolutions the factory starts count as nested.
        ++resolutionDepth_;
    }
    auto service = registration.resolveService(resolver, args);
    std::lock_guard lock(mutex_);
    --resolutionDepth_;
    // The outermost call's own result is never stored.
    if (resolutionDepth_ == 0) {
        graph_.clear();
        graph_.reserve(initialRoom);
    } else if (service && registration.isObject()) {
        graph_.insert(registration.cacheKey(), service);
    }
    return service;
}

} // namespace signet
