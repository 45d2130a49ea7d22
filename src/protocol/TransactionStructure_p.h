#pragma once

namespace signet::transaction_p {

// The number of previous identity keys of the shared client's default identity; 0 without one.
[[nodiscard]] int previousIdentityCount();
// Whether a fresh reachability monitor reports a cellular connection; a monitor that cannot be
// made counts as not cellular.
[[nodiscard]] bool onCellularNetwork();

} // namespace signet::transaction_p
