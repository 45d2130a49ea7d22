/*
 * Scope that stores nothing, so every resolution gets a freshly made service.
 */
#pragma once

#include "platform/runtime/ResolverScope.h"

namespace signet {

class ResolverScopeUnique final : public ResolverScope {
public:
    std::optional<std::any> resolve(ResolverRegistration& registration, Resolver& resolver,
                                    const std::any& args) override;
};

} // namespace signet
