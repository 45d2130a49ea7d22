#pragma once

#include "platform/runtime/Resolver.h"
#include "platform/runtime/ServiceRegistration.h"

#include <memory>

namespace signet::testing {

// Registers a test's own Interface in the process-wide container, over what was registered.
template <class Interface> void useService(std::shared_ptr<Interface> service) {
    registerInstance<Interface>(Resolver::mainContainer(), std::move(service));
}

} // namespace signet::testing
