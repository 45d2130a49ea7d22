/*
 * Keeps nothing: each lookup runs the registration's factory again and passes its result, or its
 * absence, straight back.
 */
#include "platform/runtime/ResolverScopeUnique.h"

#include "platform/runtime/ResolverRegistration.h"

namespace signet {

std::optional<std::any> ResolverScopeUnique::resolve(ResolverRegistration& registration, Resolver& resolver,
                                                     const std::any& args) {
    return registration.resolveService(resolver, args);
}

} // namespace signet
