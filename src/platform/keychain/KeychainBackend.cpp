/*
 * Resolves the process-wide keychain backend from the global container on each call.
 */
#include "platform/keychain/KeychainBackend.h"

#include "platform/runtime/Resolver.h"

namespace signet {

std::shared_ptr<KeychainBackend> KeychainBackend::shared() {
    return Resolver::resolveGlobal<std::shared_ptr<KeychainBackend>>();
}

} // namespace signet
