/*
 * Binds each abstract host service type to its Linux implementation in the given container. Code
 * that resolves KeychainBackend, KeyServices, UserPresence, BrowserOpener or Store gets the Secret
 * Service, polkit, system browser or Linux store variant. Each lambda builds a new object only
 * when registerSingle's registration calls it.
 */
#include "platform/runtime/PlatformServices.h"

#include "platform/desktop/SystemBrowserOpener.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/keychain/SecretServiceKeyServices.h"
#include "platform/presence/PolkitUserPresence.h"
#include "platform/runtime/ServiceRegistration.h"
#include "platform/store/LinuxStore.h"

namespace signet {

void registerPlatformServices(Resolver& container) {
    registerSingle<KeychainBackend>(container, [] { return std::make_shared<SecretServiceKeychain>(); });
    registerSingle<KeyServices>(container, [] { return std::make_shared<SecretServiceKeyServices>(); });
    registerSingle<UserPresence>(container, [] { return std::make_shared<PolkitUserPresence>(); });
    registerSingle<BrowserOpener>(container, [] { return std::make_shared<SystemBrowserOpener>(); });
    registerSingle<Store>(container, [] { return std::make_shared<LinuxStore>(); });
}

} // namespace signet
