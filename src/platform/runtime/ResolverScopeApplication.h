/*
 * Keeps each service made under its registration's cache key and returns it on later lookups; the
 * mutex guards the map, which subclasses may clear.
 */
#pragma once

#include "platform/runtime/ResolverScope.h"

#include <mutex>
#include <QHash>
#include <QString>

namespace signet {

class ResolverScopeApplication : public ResolverScope {
public:
    ResolverScopeApplication();
    std::optional<std::any> resolve(ResolverRegistration& registration, Resolver& resolver,
                                    const std::any& args) override;

protected:
    QHash<QString, std::any> cachedServices_;
    std::mutex mutex_;
};

} // namespace signet
