#pragma once

#include "platform/runtime/ResolverOptions.h"
#include "platform/runtime/ResolverScope.h"

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QHash>
#include <QString>
#include <typeinfo>
#include <unordered_map>

namespace signet {

// A container that hands out services by type and optional name, made by factories registered
// beforehand, each with a lifetime scope. A container may fall back on a parent. Registering and
// resolving may happen on any thread; a registration replaces the one filed under its type and name.
class Resolver {
public:
    // The name a registration without a name is filed under.
    inline static constexpr char NONAME[] = "*";

    explicit Resolver(std::unique_ptr<Resolver> parent = nullptr);
    virtual ~Resolver();
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    // The factory takes nothing, the container, or the container and the argument, and gives a T
    // or a std::optional<T> (an empty one, or a null std::shared_ptr, is no service).
    template <class T, class F>
    ResolverOptions<T>& registerService(F factory, const std::optional<QString>& name = std::nullopt);
    // Writes "RESOLVER: '<type>:<name>' not resolved..." and ends the process when there is no
    // registration or its scope gives nothing.
    template <class T>
    T resolve(const std::optional<QString>& name = std::nullopt, const std::any& args = {});
    template <class T>
    std::optional<T> optional(const std::optional<QString>& name = std::nullopt, const std::any& args = {});

    // Process-wide: registrations go into the main container, lookups into the root container.
    [[nodiscard]] static Resolver& mainContainer();
    [[nodiscard]] static Resolver& rootContainer();
    // nullptr restores the main container. The container must outlive its use as root.
    static void setRootContainer(Resolver* container);
    [[nodiscard]] static std::shared_ptr<ResolverScope> standardScope();
    static void setStandardScope(std::shared_ptr<ResolverScope> scope);
    // Runs before every lookup while set; at first runRegistrationOnce. An empty handler clears it.
    static void setRegistrationHandler(std::function<void()> handler);
    static void runRegistrationOnce();

    template <class T, class F>
    static ResolverOptions<T>& registerGlobal(F factory, const std::optional<QString>& name = std::nullopt) {
        return mainContainer().registerService<T>(std::move(factory), name);
    }
    template <class T>
    static T resolveGlobal(const std::optional<QString>& name = std::nullopt, const std::any& args = {}) {
        return rootContainer().resolve<T>(name, args);
    }
    template <class T>
    static std::optional<T> optionalGlobal(const std::optional<QString>& name = std::nullopt,
                                           const std::any& args = {}) {
        return rootContainer().optional<T>(name, args);
    }

private:
    template <class T> friend class ResolverOptions;

    void file(ResolverTypeKey key, const std::optional<QString>& name,
              std::shared_ptr<ResolverRegistration> entry);
    // The registration for (key, name) here, or in the parent when there is none for key here.
    [[nodiscard]] std::shared_ptr<ResolverRegistration> lookup(ResolverTypeKey key,
                                                               const std::optional<QString>& name);
    [[noreturn]] static void failResolve(const std::type_info& type, const std::optional<QString>& name);
    static void runRegistrationHandler();

    std::unique_ptr<Resolver> parent_;
    mutable std::mutex registrationsMutex_;
    std::unordered_map<ResolverTypeKey, QHash<QString, std::shared_ptr<ResolverRegistration>>> registrations_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T, class F>
ResolverOptions<T>& Resolver::registerService(F factory, const std::optional<QString>& name) {
    typename ResolverOptions<T>::Factory wrapped = [factory = std::move(factory)](Resolver& resolver,
                                                                                  const std::any& args) {
        auto call = [&]() -> decltype(auto) {
            if constexpr (std::is_invocable_v<F&, Resolver&, const std::any&>)
                return factory(resolver, args);
            else if constexpr (std::is_invocable_v<F&, Resolver&>)
                return factory(resolver);
            else
                return factory();
        };
        return std::optional<T>(call());
    };
    auto options =
        std::make_shared<ResolverOptions<T>>(*this, alive_, name, standardScope(), std::move(wrapped));
    auto& result = *options;
    file(resolverTypeKey<T>(), name, std::move(options));
    return result;
}

template <class T>
std::optional<T> Resolver::optional(const std::optional<QString>& name, const std::any& args) {
    // Held for the whole resolution, so a registration replaced meanwhile stays alive.
    const std::shared_ptr<ResolverRegistration> entry = lookup(resolverTypeKey<T>(), name);
    auto* registration = dynamic_cast<ResolverOptions<T>*>(entry.get());
    if (!registration)
        return std::nullopt;
    auto service = registration->scope()->resolve(*registration, *this, args);
    if (!service)
        return std::nullopt;
    if (auto* typed = std::any_cast<T>(&*service))
        return std::move(*typed);
    return std::nullopt;
}

template <class T> T Resolver::resolve(const std::optional<QString>& name, const std::any& args) {
    auto service = optional<T>(name, args);
    if (!service)
        failResolve(typeid(T), name);
    return std::move(*service);
}

template <class T>
template <class U>
ResolverOptions<T>& ResolverOptions<T>::alsoRegisterAs(const std::optional<QString>& name) {
    if (resolverAlive_.expired())
        return *this;
    resolver_->template registerService<U>(
        [](Resolver& resolver) -> std::optional<U> {
            T service = resolver.template resolve<T>();
            if constexpr (std::is_convertible_v<T, U>) {
                return U(std::move(service));
            } else if constexpr (resolver_detail::IsSharedPtr<T>::value &&
                                 resolver_detail::IsSharedPtr<U>::value) {
                using Target = typename resolver_detail::IsSharedPtr<U>::Element;
                if (auto cast = std::dynamic_pointer_cast<Target>(service))
                    return U(std::move(cast));
                return std::nullopt;
            } else {
                return std::nullopt;
            }
        },
        name);
    return *this;
}

} // namespace signet
