/*
 * Registers the platform's services, then those of keeping, then the protocol's, each layer after
 * those beneath it.
 */
#include "protocol/CompositionRoot.h"

#include "keeping/KeepingServices.h"
#include "platform/runtime/PlatformServices.h"
#include "protocol/ProtocolServices.h"

namespace signet {

void registerServices(Resolver& container) {
    registerPlatformServices(container);
    registerKeepingServices(container);
    registerProtocolServices(container);
}

} // namespace signet
