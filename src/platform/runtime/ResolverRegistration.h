#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <QString>

namespace signet {

class Resolver;
class ResolverScope;

// A number that identifies a service type for the process.
using ResolverTypeKey = std::uintptr_t;

template <class T> ResolverTypeKey resolverTypeKey() {
    static const char tag = 0;
    return reinterpret_cast<ResolverTypeKey>(&tag);
}

// What the scopes see of a registration: its keys and a way to make its service. Services are
// carried as std::any; a service held by std::shared_ptr is an object and may be shared.
class ResolverRegistration {
public:
    virtual ~ResolverRegistration() = default;
    ResolverRegistration(const ResolverRegistration&) = delete;
    ResolverRegistration& operator=(const ResolverRegistration&) = delete;

    [[nodiscard]] ResolverTypeKey key() const { return key_; }
    // The key's decimal digits, then ":" and the name when the registration was made with one.
    [[nodiscard]] const QString& cacheKey() const { return cacheKey_; }
    [[nodiscard]] const std::shared_ptr<ResolverScope>& scope() const { return scope_; }

    // Runs the factory and, when it gave a service, the mutator.
    [[nodiscard]] virtual std::optional<std::any> resolveService(Resolver& resolver,
                                                                 const std::any& args) = 0;
    [[nodiscard]] virtual bool isObject() const = 0;
    // A reference to an object service that does not keep it alive, and the way back.
    [[nodiscard]] virtual std::any weakOf(const std::any& service) const = 0;
    [[nodiscard]] virtual std::optional<std::any> lock(const std::any& weak) const = 0;

protected:
    ResolverRegistration(ResolverTypeKey key, const std::optional<QString>& name,
                         std::shared_ptr<ResolverScope> scope)
        : key_(key)
        , cacheKey_(QString::number(key) + (name ? QStringLiteral(":") + *name : QString()))
        , scope_(std::move(scope)) {}

    ResolverTypeKey key_;
    QString cacheKey_;
    std::shared_ptr<ResolverScope> scope_;
};

} // namespace signet
