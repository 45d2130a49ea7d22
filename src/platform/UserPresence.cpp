/*
 * Keeps one process-wide user-presence checker in a slot guarded by a mutex. shared() creates a
 * PolkitUserPresence on first use, and setSharedForTesting swaps in another checker.
 */
#include "platform/UserPresence.h"

#include "platform/PolkitUserPresence.h"

#include <mutex>

namespace signet {

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UserPresence>& sharedSlot() {
    static std::shared_ptr<UserPresence> presence;
    return presence;
}

} // namespace

std::shared_ptr<UserPresence> UserPresence::shared() {
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // A slot emptied by passing null to the test hook is refilled with a fresh default on the next
    // call.
    if (!slot) {
        slot = std::make_shared<PolkitUserPresence>();
    }
    return slot;
}

void UserPresence::setSharedForTesting(std::shared_ptr<UserPresence> presence) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(presence);
}

} // namespace signet
