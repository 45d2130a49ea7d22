#pragma once

#include <cstdint>

namespace signet {

// The status of a keychain or key call; 0 is success. The values are those callers branch on.
using OSStatus = std::int32_t;

namespace KeyStatus {
inline constexpr OSStatus success = 0;
// A malformed query or argument.
inline constexpr OSStatus param = -50;
// No secret store answers on this session.
inline constexpr OSStatus notAvailable = -25291;
// The key cannot be made with these settings (e.g. a secure-element key where none exists).
inline constexpr OSStatus authFailed = -25293;
inline constexpr OSStatus duplicateItem = -25299;
inline constexpr OSStatus itemNotFound = -25300;
// The store's collection is locked and could not be unlocked.
inline constexpr OSStatus interactionNotAllowed = -25308;
// The item's protection or access control is not one this store supports.
inline constexpr OSStatus unsupportedAccessControl = -67701;
inline constexpr OSStatus verifyFailed = -67808;
// A stored item's value cannot be read back as a key.
inline constexpr OSStatus decode = -26275;
// The signature does not fit the buffer the caller gave.
inline constexpr OSStatus bufferTooSmall = -25301;
} // namespace KeyStatus

} // namespace signet
