#pragma once

#include "platform/runtime/ResolverScope.h"

#include <mutex>
#include <QHash>
#include <QString>

namespace signet {

// Shares each object service within one outermost resolution. The depth and graph are shared by
// every thread, so concurrent resolutions share one graph until the depth returns to 0.
class ResolverScopeGraph final : public ResolverScope {
public:
    ResolverScopeGraph();
    std::optional<std::any> resolve(ResolverRegistration& registration, Resolver& resolver,
                                    const std::any& args) override;

private:
    QHash<QString, std::optional<std::any>> graph_;
    int resolutionDepth_ = 0;
    std::mutex mutex_;
};

} // namespace signet
