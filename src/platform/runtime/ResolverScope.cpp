/*
 * Provides the five shared scope instances. Each accessor builds its scope once, as a
 * function-local static whose initialisation is thread-safe, and returns it by reference. All
 * registrations that name, say, cached() therefore share one object and any state it keeps.
 */
#include "platform/runtime/ResolverScope.h"

#include "platform/runtime/ResolverScopeApplication.h"
#include "platform/runtime/ResolverScopeCache.h"
#include "platform/runtime/ResolverScopeGraph.h"
#include "platform/runtime/ResolverScopeShare.h"
#include "platform/runtime/ResolverScopeUnique.h"

namespace signet {

const std::shared_ptr<ResolverScope>& ResolverScope::application() {
    static const std::shared_ptr<ResolverScope> scope = std::make_shared<ResolverScopeApplication>();
    return scope;
}

const std::shared_ptr<ResolverScope>& ResolverScope::cached() {
    static const std::shared_ptr<ResolverScope> scope = std::make_shared<ResolverScopeCache>();
    return scope;
}

// Resolver::standardScope also returns this scope while no standard scope has been set, which
// makes it the default for new registrations.
const std::shared_ptr<ResolverScope>& ResolverScope::graph() {
    static const std::shared_ptr<ResolverScope> scope = std::make_shared<ResolverScopeGraph>();
    return scope;
}

const std::shared_ptr<ResolverScope>& ResolverScope::shared() {
    static const std::shared_ptr<ResolverScope> scope = std::make_shared<ResolverScopeShare>();
    return scope;
}

const std::shared_ptr<ResolverScope>& ResolverScope::unique() {
    static const std::shared_ptr<ResolverScope> scope = std::make_shared<ResolverScopeUnique>();
    return scope;
}

} // namespace signet
