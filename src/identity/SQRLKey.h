#pragma once

#include "identity/ByteView.h"
#include "identity/SecureBytes.h"
#include "identity/SQRLKeyError.h"

#include <cstddef>
#include <optional>
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <utility>

namespace signet {

// The site key string of an sqrl:// link: its host, followed by the first x characters of the
// decoded path when the query item "x" is a number. Nothing without a host, or for an x below 0
// or beyond the path.
[[nodiscard]] std::optional<QString> siteKeyString(const QUrl& link);

// One 32-byte identity key (IMK, ILK or IUK) and what is derived from it.
class SQRLKey {
public:
    static inline constexpr std::size_t keyBytes = 32;
    static inline constexpr std::size_t publicKeyBytes = 32;
    static inline constexpr std::size_t secretKeyBytes = 64;
    static inline constexpr std::size_t signatureBytes = 64;

    struct KeyPair {
        QByteArray publicKey;  // 32 bytes
        SecureBytes secretKey; // 64 bytes
    };

    // Nothing unless secretKey is exactly 32 bytes.
    [[nodiscard]] static std::optional<SQRLKey> init(ByteView secretKey);

    SQRLKey(const SQRLKey& other)
        : secretKey_(other.secretKey_.clone()) {}
    SQRLKey& operator=(const SQRLKey& other) {
        secretKey_ = other.secretKey_.clone();
        return *this;
    }
    SQRLKey(SQRLKey&&) noexcept = default;
    SQRLKey& operator=(SQRLKey&&) noexcept = default;
    ~SQRLKey() = default;

    [[nodiscard]] const SecureBytes& secretKey() const { return secretKey_; }

    // HMAC-SHA-256 of the message keyed with this key.
    [[nodiscard]] SecureBytes hmac(ByteView message) const;
    // With the IMK: the site's Ed25519 key pair, seeded with the HMAC of the site key string.
    [[nodiscard]] std::optional<KeyPair> siteKeyPair(const QUrl& link) const;
    // With the IMK: the base64url signature (86 characters) of the message's UTF-8 bytes.
    // Throws CannotBuildSiteSpecificKeyPair or ProblemWithSodiumSigning.
    [[nodiscard]] QString sign(const QUrl& link, const QString& message) const;
    // With the ILK: a fresh (SUK, VUK) pair from a random lock key that is not kept.
    [[nodiscard]] std::optional<std::pair<QByteArray, QByteArray>> makeServerUnlockKeys() const;
    // With the IUK: the signature by the key pair seeded with X25519(IUK, SUK), whose public key
    // is the VUK. Throws CannotDeriveSharedSecret, CannotDeriveURSK or ProblemWithSodiumSigning.
    [[nodiscard]] QString signWithUnlockRequestKey(ByteView serverUnlockKey, const QString& message) const;

    // X25519 public value of a secret; shorter secrets are filled with zeros to 32 bytes, longer
    // ones cut to 32.
    [[nodiscard]] static std::optional<QByteArray> makePublic(ByteView secret);
    // X25519 product; nothing unless both are 32 bytes or for a point of small order.
    [[nodiscard]] static std::optional<SecureBytes> x25519(ByteView scalar, ByteView point);

private:
    explicit SQRLKey(SecureBytes secretKey)
        : secretKey_(std::move(secretKey)) {}
    SecureBytes secretKey_;
};

} // namespace signet
