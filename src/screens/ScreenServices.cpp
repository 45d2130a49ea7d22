/*
 * Registers InAppPurchase as a single service whose factory resolves the Store from the same
 * container when it runs; the container is captured by reference, so it must outlive that call.
 */
#include "screens/ScreenServices.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Resolver.h"
#include "platform/runtime/ServiceRegistration.h"
#include "platform/store/Store.h"
#include "screens/tipjar/InAppPurchase.h"

namespace signet {

void registerScreenServices(Resolver& container) {
    registerSingle<InAppPurchase>(container, [&container] {
        return InAppPurchase::make(container.resolve<std::shared_ptr<Store>>(), Bundle::main());
    });
}

} // namespace signet
