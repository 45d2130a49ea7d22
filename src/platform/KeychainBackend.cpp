/*
 * Keeps one process-wide keychain backend in a slot guarded by a mutex. shared() creates a
 * SecretServiceKeychain on first use, and setSharedForTesting swaps in another backend.
 */
#include "platform/KeychainBackend.h"

#include "platform/SecretServiceKeychain.h"

#include <mutex>

namespace signet {

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<KeychainBackend>& sharedSlot() {
    static std::shared_ptr<KeychainBackend> backend;
    return backend;
}

} // namespace

std::shared_ptr<KeychainBackend> KeychainBackend::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // A slot emptied by passing null to the test hook is refilled with a fresh default on the next
    // call.
    if (!slot) {
        slot = std::make_shared<SecretServiceKeychain>();
    }
    return slot;
}

void KeychainBackend::setSharedForTesting(std::shared_ptr<KeychainBackend> backend) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(backend);
}

} // namespace signet
