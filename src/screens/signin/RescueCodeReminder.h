#pragma once

#include "identity/SecureBytes.h"

#include <optional>

namespace signet {

// The rescue code kept on this device, as UTF-8 bytes that wipe themselves; absent when none is
// kept, it cannot be read or decrypted, or it is not UTF-8. Reading it asks for the person's
// presence, so it blocks: call it off the main thread.
[[nodiscard]] std::optional<SecureBytes> readPersistedRescueCode();

// How long (in seconds) the reminder stays for a transaction that has counted this many
// authentications: 0 up to 3, then x * (bits of x) - x for x = count - 3.
[[nodiscard]] int rescueCodeReminderWeight(int count);

} // namespace signet
