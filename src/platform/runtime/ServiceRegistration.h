#pragma once

#include "platform/runtime/Resolver.h"
#include "platform/runtime/ResolverScope.h"

#include <memory>
#include <mutex>
#include <utility>

namespace signet {

// Registers the process's one Interface: made by make() at the first lookup and handed to every
// later one. Threads that ask together still get the same instance.
template <class Interface, class Make>
ResolverOptions<std::shared_ptr<Interface>>& registerSingle(Resolver& container, Make make) {
    struct Held {
        std::once_flag made;
        std::shared_ptr<Interface> instance;
    };
    auto held = std::make_shared<Held>();
    return container
        .registerService<std::shared_ptr<Interface>>([held, make = std::move(make)]() {
            std::call_once(held->made, [&] { held->instance = make(); });
            return held->instance;
        })
        .withScope(ResolverScope::unique());
}

// Registers a given instance as the Interface, replacing what was registered before.
template <class Interface>
ResolverOptions<std::shared_ptr<Interface>>& registerInstance(Resolver& container,
                                                              std::shared_ptr<Interface> instance) {
    return container.registerService<std::shared_ptr<Interface>>([instance]() { return instance; })
        .withScope(ResolverScope::unique());
}

} // namespace signet
