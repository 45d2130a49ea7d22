/*
 * Defers resolving the service until service() is first called, from the given container or else
 * the process-wide root, then caches it; setService replaces the cached value and dropService
 * makes the next read resolve again.
 */
#pragma once

#include "platform/runtime/Resolver.h"

namespace signet {

// Resolves its service at the first read and keeps it until dropService().
template <class T> class LazyInjected {
public:
    explicit LazyInjected(const std::optional<QString>& name = std::nullopt, Resolver* container = nullptr)
        : container_(container)
        , name_(name) {}

    [[nodiscard]] bool lacksService() const { return !service_.has_value(); }
    [[nodiscard]] T& service() {
        if (!service_)
            service_ = container_ ? container_->resolve<T>(name_) : Resolver::resolveGlobal<T>(name_);
        return *service_;
    }
    void setService(T service) { service_ = std::move(service); }
    void dropService() { service_.reset(); }

private:
    std::optional<T> service_;
    Resolver* container_;
    std::optional<QString> name_;
};

} // namespace signet
