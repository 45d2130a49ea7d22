#pragma once

#include "platform/runtime/Resolver.h"

namespace signet {

// Holds a service resolved when the holder is made: from the given container, or through the
// process-wide root container.
template <class T> class Injected {
public:
    Injected()
        : service_(Resolver::resolveGlobal<T>()) {}
    explicit Injected(const std::optional<QString>& name, Resolver* container = nullptr)
        : service_(container ? container->resolve<T>(name) : Resolver::resolveGlobal<T>(name)) {}

    [[nodiscard]] T& service() { return service_; }
    void setService(T service) { service_ = std::move(service); }

private:
    T service_;
};

} // namespace signet
