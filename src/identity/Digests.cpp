/*
 * SHA-256, HMAC-SHA-256 and a chained XOR of SHA-256 digests, all over libsodium, with results in
 * wiping buffers.
 */
#include "identity/Digests.h"

#include "identity/Sodium_p.h"

#include <sodium.h>

namespace signet {

std::optional<SecureBytes> sha256(ByteView bytes) {
    // sodiumReady is asked first, and nothing is returned when it reports false.
    if (!sodiumReady()) {
        return std::nullopt;
    }
    SecureBytes digest(crypto_hash_sha256_BYTES);
    if (crypto_hash_sha256(digest.data(), bytes.data(), bytes.size()) != 0) {
        return std::nullopt;
    }
    return digest;
}

SecureBytes hmacSha256(ByteView message, ByteView key) {
    // The HMAC routines need no library initialisation.
    SecureBytes mac(crypto_auth_hmacsha256_BYTES);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, key.data(), key.size());
    crypto_auth_hmacsha256_update(&state, message.data(), message.size());
    crypto_auth_hmacsha256_final(&state, mac.data());
    // The HMAC state holds key-derived material, so it is wiped before returning.
    sodium_memzero(&state, sizeof state);
    return mac;
}

std::optional<SecureBytes> enHash(ByteView input, int count) {
    if (count < 0) {
        return std::nullopt;
    }
    SecureBytes accumulator(sha256Bytes);
    SecureBytes current;
    for (int i = 0; i < count; ++i) {
        // The first digest hashes the input and each later one hashes the digest before it. Count
        // 2 gives SHA-256(input) XOR SHA-256(SHA-256(input)).
        auto next = sha256(i == 0 ? input : current.view());
        if (!next) {
            return std::nullopt;
        }
        for (std::size_t k = 0; k < sha256Bytes; ++k) {
            accumulator[k] ^= (*next)[k];
        }
        current = std::move(*next);
    }
    return accumulator;
}

} // namespace signet
