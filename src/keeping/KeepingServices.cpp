/*
 * Registers the keeping layer's services with the resolver: a single shared Client, and a
 * developed-password cache that seals each password it is given into a biometric record.
 */
#include "keeping/KeepingServices.h"

#include "identity/ByteView.h"
#include "identity/S4Type1Record.h"
#include "keeping/Client.h"
#include "keeping/S4Type1Unlock.h"
#include "platform/runtime/ServiceRegistration.h"

namespace signet {

void registerKeepingServices(Resolver& container) {
    registerSingle<Client>(container, [] { return std::shared_ptr<Client>(new Client()); });
    // The callback discards the result of cacheDevelopedPassword, so a failure there only reaches
    // the log.
    container.registerService<S4Type1Record::DevelopedPasswordCache>([] {
        return S4Type1Record::DevelopedPasswordCache(
            [](const SecureBytes& developedPassword, const TkProgress::Ptr& progress) {
                (void)S4Type1Unlock::cacheDevelopedPassword(developedPassword, progress);
            });
    });
}

} // namespace signet
