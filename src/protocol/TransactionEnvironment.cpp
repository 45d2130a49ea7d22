/*
 * Reads the environment a transaction depends on: the default identity's count of previous keys,
 * and whether the network is cellular. Tests can swap the reachability provider, which is guarded
 * by a mutex.
 */
#include "protocol/TransactionStructure_p.h"

#include "keeping/Client.h"
#include "platform/net/ReachabilityProvider.h"
#include "shared/Reachability.h"
#include "shared/ReachabilityError.h"

#include <mutex>

namespace signet::transaction_p {

namespace {

std::mutex providerMutex;
std::shared_ptr<ReachabilityProvider> testProvider;

} // namespace

int previousIdentityCount() {
    const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
    // An identity without a type3Record counts as having no previous keys.
    if (!identity || !identity->type3Record)
        return 0;
    return static_cast<int>(identity->type3Record->previousIdentites.size());
}

bool onCellularNetwork() {
    // The provider is copied under the lock and the monitor is built after the lock is released,
    // so creating a monitor never holds providerMutex.
    std::shared_ptr<ReachabilityProvider> provider;
    {
        std::lock_guard lock(providerMutex);
        provider = testProvider;
    }
    try {
        const auto monitor = provider ? Reachability::create(provider) : Reachability::create();
        return monitor->connection() == Connection::Cellular;
    } catch (const ReachabilityError&) {
        return false;
    }
}

void setReachabilityProviderForTesting(std::shared_ptr<ReachabilityProvider> provider) {
    std::lock_guard lock(providerMutex);
    testProvider = std::move(provider);
}

} // namespace signet::transaction_p
