#pragma once

#include "identity/HexStringValue.h"

#include <optional>

namespace signet {

// The key service's record: the developed password of the default identity, held in memory
// after an unlock and absent otherwise.
struct SecureStorage {
    std::optional<ed25519key> developedPassword;
};

} // namespace signet
