#pragma once

#include <memory>

namespace signet {
class ReachabilityProvider;
}

namespace signet::transaction_p {

// The number of previous identity keys of the shared client's default identity; 0 without one.
[[nodiscard]] int previousIdentityCount();
// Whether a fresh reachability monitor reports a cellular connection; a monitor that cannot be
// made counts as not cellular.
[[nodiscard]] bool onCellularNetwork();
// Test hook: the provider fresh monitors read (nullptr restores the system's).
void setReachabilityProviderForTesting(std::shared_ptr<ReachabilityProvider> provider);

} // namespace signet::transaction_p
