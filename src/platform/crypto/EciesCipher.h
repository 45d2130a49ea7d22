#pragma once

#include "platform/crypto/EcKey.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <span>

namespace signet {

// ECIES on P-256 in the "Standard X9.63" form: an ephemeral key pair per message, the X9.63 KDF
// over the ECDH secret with the ephemeral public point as shared info, AES-128-GCM under an
// all-zero IV (safe: every message gets a fresh key). Output: ephemeral point, cipher text, tag.
class EciesCipher {
public:
    static constexpr std::size_t kKeySize = 16;
    static constexpr std::size_t kIvSize = 16;
    static constexpr std::size_t kTagSize = 16;
    static constexpr std::size_t kOverhead = kP256PublicPointSize + kTagSize;

    [[nodiscard]] static std::optional<QByteArray> encrypt(const EcKey& recipient, EcDigest digest,
                                                           QByteArrayView plaintext);
    // Size of the plain text inside a cipher text of cipherSize bytes; nothing when too short.
    [[nodiscard]] static std::optional<std::size_t> plaintextSize(std::size_t cipherSize);
    // Writes the plain text to plaintext, which must be plaintextSize() bytes. On any failure
    // (wrong size, bad point, wrong key, altered bytes) plaintext is wiped and false returned.
    [[nodiscard]] static bool decrypt(std::span<std::uint8_t> plaintext, const EcKey& recipient,
                                      EcDigest digest, QByteArrayView ciphertext);
};

} // namespace signet
