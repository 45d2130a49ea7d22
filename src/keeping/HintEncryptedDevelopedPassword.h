#pragma once

#include "identity/EnScrypt.h"
#include "identity/HexStringValue.h"

#include <cstdint>

namespace signet {

// A record of the same shape as the biometric one, meant for a hint-protected developed
// password; nothing makes, keeps or reads one.
struct HintEncryptedDevelopedPassword {
    std::int64_t length = 0;
    std::int64_t type = 0;
    AESGCMIV aesgcmIV;
    AESGCMAuthTag scryptRandomSalt;
    std::int64_t scryptLogNFactor = EnScrypt::defaultLogN;
    std::int64_t scryptIterationCount = 0;
    ed25519key encryptedKey;
    AESGCMAuthTag verificationTag;
};

} // namespace signet
