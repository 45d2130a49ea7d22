#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <span>

namespace signet {

// The message digests an elliptic-curve key signs with or derives ECIES keys with.
enum class EcDigest { Sha1, Sha224, Sha256, Sha384, Sha512 };

inline constexpr std::size_t kP256FieldSize = 32;
// 0x04, then X and Y.
inline constexpr std::size_t kP256PublicPointSize = 1 + 2 * kP256FieldSize;
inline constexpr std::size_t kSha256DigestSize = 32;
// A DER ECDSA signature over P-256 is at most 72 bytes.
inline constexpr std::size_t kP256MaxSignatureSize = 72;

// A P-256 key, private (with its public half) or public only. Copies share one immutable key.
class EcKey {
public:
    // A fresh random private key; nothing when the random source or the library fails.
    [[nodiscard]] static std::optional<EcKey> generate();
    // The uncompressed point 04 || X || Y; nothing when it is not a point on the curve.
    [[nodiscard]] static std::optional<EcKey> fromPublicPoint(QByteArrayView point);
    // A PKCS#8 DER private key on P-256; nothing for anything else.
    [[nodiscard]] static std::optional<EcKey> fromPrivateDer(std::span<const std::uint8_t> der);

    [[nodiscard]] bool hasPrivate() const;
    [[nodiscard]] QByteArray publicPoint() const;
    [[nodiscard]] EcKey publicKey() const;
    // Hands the PKCS#8 DER form of the private key to use; the bytes are wiped afterwards.
    // False when the key has no private half or the encoding fails.
    [[nodiscard]] bool withPrivateDer(const std::function<void(std::span<const std::uint8_t>)>& use) const;

    // ECDSA over the digest of message, DER encoded.
    [[nodiscard]] std::optional<QByteArray> signMessage(EcDigest digest, QByteArrayView message) const;
    [[nodiscard]] bool verifyMessage(EcDigest digest, QByteArrayView message, QByteArrayView signature) const;
    // ECDSA over a digest the caller made, DER encoded.
    [[nodiscard]] std::optional<QByteArray> signDigest(QByteArrayView digest) const;
    [[nodiscard]] bool verifyDigest(QByteArrayView digest, QByteArrayView signature) const;
    // ECDH: the X coordinate of the shared point, written to out (kP256FieldSize bytes).
    [[nodiscard]] bool sharedSecret(const EcKey& peer, std::span<std::uint8_t, kP256FieldSize> out) const;

    // True when both hold the same public point.
    [[nodiscard]] bool samePublicKey(const EcKey& other) const;

    struct Handle;

private:
    explicit EcKey(std::shared_ptr<Handle> handle);
    std::shared_ptr<Handle> d;
};

} // namespace signet
