#pragma once

#include <any>
#include <memory>
#include <optional>

namespace signet {

class Resolver;
class ResolverRegistration;

// Decides how long a resolved service lives. The process-wide instance of each kind is below.
class ResolverScope {
public:
    virtual ~ResolverScope() = default;
    [[nodiscard]] virtual std::optional<std::any> resolve(ResolverRegistration& registration,
                                                          Resolver& resolver, const std::any& args) = 0;

    // Every service made, until the process ends.
    [[nodiscard]] static const std::shared_ptr<ResolverScope>& application();
    // The same, until the scope is emptied (ResolverScopeCache::empty()).
    [[nodiscard]] static const std::shared_ptr<ResolverScope>& cached();
    // Object services for the length of one outermost resolution.
    [[nodiscard]] static const std::shared_ptr<ResolverScope>& graph();
    // Object services for as long as someone else holds them.
    [[nodiscard]] static const std::shared_ptr<ResolverScope>& shared();
    // Nothing: a new service every time.
    [[nodiscard]] static const std::shared_ptr<ResolverScope>& unique();
};

} // namespace signet
