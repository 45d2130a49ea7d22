#pragma once

namespace signet {

// libsodium initialised once for the process; false when it cannot be.
[[nodiscard]] bool sodiumReady();

} // namespace signet
