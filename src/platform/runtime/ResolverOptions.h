/*
 * Holds one typed registration for the Resolver: the factory wrapped by registerService, an
 * optional mutator run on each new service, and the scope that decides reuse. Scopes call
 * resolveService through the ResolverRegistration interface and get the service boxed in std::any.
 * For std::shared_ptr services, weakOf and lock let a scope keep a weak reference and turn it back
 * into a T. The resolver is held by raw pointer, with a weak liveness token that alsoRegisterAs
 * checks before it uses the resolver.
 */
#pragma once

#include "platform/runtime/ResolverRegistration.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace signet {

class Resolver;

namespace resolver_detail {

// Detects std::shared_ptr at compile time and exposes its element type, which decides whether a
// service counts as an object.
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { using Element = T; };

} // namespace resolver_detail

// One registration of service type T: its factory, optional mutator and scope. The calls chain.
template <class T> class ResolverOptions final : public ResolverRegistration {
public:
    using Factory = std::function<std::optional<T>(Resolver&, const std::any&)>;
    using Mutator = std::function<void(Resolver&, T&, const std::any&)>;

    ResolverOptions(Resolver& resolver, std::weak_ptr<void> resolverAlive, const std::optional<QString>& name,
                    std::shared_ptr<ResolverScope> scope, Factory factory)
        : ResolverRegistration(resolverTypeKey<T>(), name, std::move(scope))
        , factory_(std::move(factory))
        , resolver_(&resolver)
        , resolverAlive_(std::move(resolverAlive)) {}

    // A new scope applies to later resolutions, because optional() reads the scope from the
    // registration each time.
    ResolverOptions& withScope(std::shared_ptr<ResolverScope> scope) {
        scope_ = std::move(scope);
        return *this;
    }
    ResolverOptions& withMutator(Mutator mutator) {
        mutator_ = std::move(mutator);
        return *this;
    }
    ResolverOptions& withMutator(std::function<void(Resolver&, T&)> mutator) {
        // Adapts the two-argument mutator to the stored form by ignoring the resolve arguments.
        mutator_ = [mutator = std::move(mutator)](Resolver& r, T& service, const std::any&) {
            mutator(r, service);
        };
        return *this;
    }
    // Also files the service under type U (and name): resolving U resolves T without a name and
    // gives it as a U, or nothing when it is not one.
    template <class U> ResolverOptions& alsoRegisterAs(const std::optional<QString>& name = std::nullopt);

    std::optional<std::any> resolveService(Resolver& resolver, const std::any& args) override {
        std::optional<T> service = factory_(resolver, args);
        if constexpr (resolver_detail::IsSharedPtr<T>::value) {
            // A factory that returns an empty shared_ptr counts as no service, the same as an
            // empty optional, so resolve fails rather than hand out a null pointer.
            if (service && !*service)
                return std::nullopt;
        }
        if (!service)
            return std::nullopt;
        if (mutator_)
            mutator_(resolver, *service, args);
        return std::any(std::move(*service));
    }

    bool isObject() const override { return resolver_detail::IsSharedPtr<T>::value; }

    std::any weakOf(const std::any& service) const override {
        if constexpr (resolver_detail::IsSharedPtr<T>::value) {
            using Element = typename resolver_detail::IsSharedPtr<T>::Element;
            return std::weak_ptr<Element>(std::any_cast<const T&>(service));
        } else {
            return {};
        }
    }

    std::optional<std::any> lock(const std::any& weak) const override {
        if constexpr (resolver_detail::IsSharedPtr<T>::value) {
            using Element = typename resolver_detail::IsSharedPtr<T>::Element;
            if (const auto* held = std::any_cast<std::weak_ptr<Element>>(&weak))
                if (auto alive = held->lock())
                    return std::any(T(std::move(alive)));
        }
        return std::nullopt;
    }

private:
    Factory factory_;
    Mutator mutator_;
    Resolver* resolver_;
    std::weak_ptr<void> resolverAlive_;
};

} // namespace signet
