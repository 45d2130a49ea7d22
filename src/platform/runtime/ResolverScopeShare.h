/*
 * Scope that remembers object services weakly by cache key, so one live instance is shared until
 * its last owner lets go; the mutex guards the map.
 */
#pragma once

#include "platform/runtime/ResolverScope.h"

#include <mutex>
#include <QHash>
#include <QString>

namespace signet {

class ResolverScopeShare final : public ResolverScope {
public:
    ResolverScopeShare();
    std::optional<std::any> resolve(ResolverRegistration& registration, Resolver& resolver,
                                    const std::any& args) override;

private:
    // Holds its service without owning it.
    struct BoxWeak {
        std::any service;
    };
    QHash<QString, BoxWeak> cachedServices_;
    std::mutex mutex_;
};

} // namespace signet
