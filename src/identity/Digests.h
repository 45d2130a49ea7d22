#pragma once

#include "identity/ByteView.h"
#include "identity/SecureBytes.h"

#include <cstddef>
#include <optional>

namespace signet {

inline constexpr std::size_t sha256Bytes = 32;

// SHA-256; nothing if the library reports a failure.
[[nodiscard]] std::optional<SecureBytes> sha256(ByteView bytes);
// HMAC-SHA-256 of message under key (an identity key's 32 bytes).
[[nodiscard]] SecureBytes hmacSha256(ByteView message, ByteView key);
// XOR of count chained SHA-256 digests of input: h1 = SHA-256(input), h(i+1) = SHA-256(h(i)).
// 32 zero bytes for count 0; nothing for a negative count or a failed digest.
[[nodiscard]] std::optional<SecureBytes> enHash(ByteView input, int count);

} // namespace signet
