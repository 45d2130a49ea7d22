#include "platform/keychain/KeychainBackend.h"

#include "platform/keychain/SecretServiceKeychain.h"
#include "platform/runtime/SharedInstance_p.h"

namespace signet {

namespace {

SharedInstance<KeychainBackend>& sharedInstance() {
    static SharedInstance<KeychainBackend> instance;
    return instance;
}

} // namespace

std::shared_ptr<KeychainBackend> KeychainBackend::shared() {
    return sharedInstance().get<SecretServiceKeychain>();
}

void KeychainBackend::setSharedForTesting(std::shared_ptr<KeychainBackend> backend) {
    sharedInstance().set(std::move(backend));
}

} // namespace signet
