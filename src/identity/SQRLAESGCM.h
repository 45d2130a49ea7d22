#pragma once

#include "identity/ByteView.h"
#include "identity/SecureBytes.h"

#include <cstddef>
#include <optional>
#include <QByteArray>

namespace signet {

// One AES-256-GCM operation over the GCM functions, each with a fresh context that is wiped after.
class SQRLAESGCM {
public:
    static inline constexpr std::size_t keyBytes = 32;
    static inline constexpr std::size_t ivBytes = 12;
    static inline constexpr std::size_t tagBytes = 16;

    struct Sealed {
        QByteArray cipherText;
        QByteArray tag;
    };

    // Nothing when the key cannot be set or the encryption fails.
    [[nodiscard]] static std::optional<Sealed> encrypt(ByteView key, ByteView plainText, ByteView aad,
                                                       ByteView iv, std::size_t tagLength = tagBytes);
    // Nothing when the tag is not 16 bytes or does not verify; the output is wiped then.
    [[nodiscard]] static std::optional<SecureBytes> decrypt(ByteView key, ByteView cipherText, ByteView aad,
                                                            ByteView iv, ByteView tag);
};

struct AESGCMSealedBox {
    QByteArray cipherText;
    QByteArray iv;
    QByteArray tag;
};

// Seals with a 16-byte tag; without an IV, 12 random bytes are drawn. The IV used is returned.
// Nothing on any failure, so callers never store a half-sealed result.
[[nodiscard]] std::optional<AESGCMSealedBox> aesgcmEncrypt(ByteView plainText, ByteView key, ByteView aad,
                                                           std::optional<ByteView> iv = std::nullopt);
// Nothing when anything (key, AAD, IV, cipher text, tag) is not what was sealed.
[[nodiscard]] std::optional<SecureBytes> aesgcmDecrypt(ByteView cipherText, ByteView key, ByteView aad,
                                                       ByteView iv, ByteView tag);

} // namespace signet
