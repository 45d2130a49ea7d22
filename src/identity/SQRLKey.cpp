/*
 * Derives signing keys from one 32-byte identity key with libsodium. siteKeyString turns a link
 * into a string. siteKeyPair seeds an Ed25519 pair with this key's HMAC of that string, and sign
 * uses that pair. makeServerUnlockKeys and signWithUnlockRequestKey each seed a pair with an
 * X25519 product. The first uses a random lock key against this key; the second uses this key
 * against the server unlock key. Their public keys therefore match when the ILK is the X25519
 * public value of the IUK.
 */
#include "identity/SQRLKey.h"

#include "identity/Codecs.h"
#include "identity/Digests.h"
#include "identity/Sodium_p.h"
#include "identity/URLQuery.h"

#include <cstring>
#include <limits>
#include <sodium.h>

namespace signet {

namespace {

// A decimal integer with an optional sign and nothing around it; nothing otherwise or on overflow.
std::optional<long long> parseInteger(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // An empty text or a lone sign has no digits and yields nothing.
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulated as a negative number, so the most negative value fits too.
    long long value = 0;
    constexpr long long minimum = std::numeric_limits<long long>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c - u'0';
        // Rejects exactly when value * 10 - digit would fall below the minimum. Since minimum +
        // digit is negative, the division rounds toward zero, up to the bound an integer value
        // must reach. For example, digit 8 after -922337203685477580 passes and lands on the
        // minimum.
        if (value < (minimum + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum's digits without a minus sign, 9223372036854775808, have no positive long
        // long.
        if (value == minimum) {
            return std::nullopt;
        }
        value = -value;
    }
    return value;
}

std::optional<SQRLKey::KeyPair> keyPairFromSeed(ByteView seed) {
    if (seed.size() != crypto_sign_ed25519_SEEDBYTES) {
        return std::nullopt;
    }
    SQRLKey::KeyPair pair{QByteArray(crypto_sign_ed25519_PUBLICKEYBYTES, '\0'),
                          SecureBytes(crypto_sign_ed25519_SECRETKEYBYTES)};
    if (crypto_sign_ed25519_seed_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                                         pair.secretKey.data(), seed.data()) != 0) {
        return std::nullopt;
    }
    return pair;
}

std::optional<QString> signDetached(const SecureBytes& secretKey, const QString& message) {
    const QByteArray bytes = message.toUtf8();
    unsigned char signature[crypto_sign_ed25519_BYTES];
    unsigned long long length = 0;
    // Success also needs libsodium to report a full 64-byte signature.
    if (crypto_sign_ed25519_detached(signature, &length,
                                     reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     static_cast<unsigned long long>(bytes.size()), secretKey.data()) != 0 ||
        length != crypto_sign_ed25519_BYTES) {
        return std::nullopt;
    }
    return base64URLEncoded(ByteView(signature, sizeof signature));
}

} // namespace

std::optional<QString> siteKeyString(const QUrl& link) {
    const QString host = link.host(QUrl::FullyDecoded);
    if (host.isEmpty()) {
        return std::nullopt;
    }
    const auto x = queryValue(link, QStringLiteral("x"));
    // A missing x, or one that is not a plain decimal integer, leaves the host alone.
    const auto n = x ? parseInteger(*x) : std::nullopt;
    if (!n) {
        return host;
    }
    const QString path = link.path(QUrl::FullyDecoded);
    // A well-formed x that is negative or above the decoded path's characterCount gives nothing.
    // An x of 0 gives the host alone.
    if (*n < 0 || *n > characterCount(path)) {
        return std::nullopt;
    }
    if (*n == 0) {
        return host;
    }
    return host + substring(path, 0, static_cast<qsizetype>(*n - 1));
}

std::optional<SQRLKey> SQRLKey::init(ByteView secretKey) {
    // Also yields nothing while libsodium is not ready. The bytes are copied into SecureBytes.
    if (secretKey.size() != keyBytes || !sodiumReady()) {
        return std::nullopt;
    }
    return SQRLKey(SecureBytes(secretKey));
}

SecureBytes SQRLKey::hmac(ByteView message) const {
    return hmacSha256(message, secretKey_);
}

std::optional<SQRLKey::KeyPair> SQRLKey::siteKeyPair(const QUrl& link) const {
    const auto site = siteKeyString(link);
    if (!site) {
        return std::nullopt;
    }
    // HMAC-SHA-256 gives 32 bytes, the seed size keyPairFromSeed demands. The same key and link
    // therefore always give the same pair.
    const SecureBytes seed = hmac(site->toUtf8());
    return keyPairFromSeed(seed);
}

QString SQRLKey::sign(const QUrl& link, const QString& message) const {
    const auto pair = siteKeyPair(link);
    if (!pair) {
        throw SQRLKeyError(SQRLKeyError::Code::CannotBuildSiteSpecificKeyPair);
    }
    auto signature = signDetached(pair->secretKey, message);
    if (!signature) {
        throw SQRLKeyError(SQRLKeyError::Code::ProblemWithSodiumSigning);
    }
    return *signature;
}

std::optional<std::pair<QByteArray, QByteArray>> SQRLKey::makeServerUnlockKeys() const {
    // The lock key is the SHA-256 of 32 random bytes and is not returned, so each call yields a
    // different pair.
    SecureBytes random(keyBytes);
    randombytes_buf(random.data(), random.size());
    const auto randomLockKey = sha256(random);
    if (!randomLockKey) {
        return std::nullopt;
    }
    auto serverUnlockKey = makePublic(*randomLockKey);
    // Here the lock key is the scalar and this key the point. The VUK is the public key seeded
    // with that product.
    const auto product = x25519(*randomLockKey, secretKey_);
    if (!serverUnlockKey || !product) {
        return std::nullopt;
    }
    const auto pair = keyPairFromSeed(*product);
    if (!pair) {
        return std::nullopt;
    }
    return std::pair{std::move(*serverUnlockKey), pair->publicKey};
}

QString SQRLKey::signWithUnlockRequestKey(ByteView serverUnlockKey, const QString& message) const {
    // Roles are reversed from makeServerUnlockKeys: this key is the scalar and the server unlock
    // key the point.
    const auto product = x25519(secretKey_, serverUnlockKey);
    if (!product) {
        throw SQRLKeyError(SQRLKeyError::Code::CannotDeriveSharedSecret);
    }
    const auto pair = keyPairFromSeed(*product);
    if (!pair) {
        throw SQRLKeyError(SQRLKeyError::Code::CannotDeriveURSK);
    }
    auto signature = signDetached(pair->secretKey, message);
    if (!signature) {
        throw SQRLKeyError(SQRLKeyError::Code::ProblemWithSodiumSigning);
    }
    return *signature;
}

std::optional<QByteArray> SQRLKey::makePublic(ByteView secret) {
    if (!sodiumReady()) {
        return std::nullopt;
    }
    SecureBytes scalar(crypto_scalarmult_SCALARBYTES);
    // At most 32 bytes are copied, so a longer secret is cut; an empty one skips the copy.
    if (!secret.empty()) {
        std::memcpy(scalar.data(), secret.data(), std::min(secret.size(), scalar.size()));
    }
    QByteArray publicValue(crypto_scalarmult_BYTES, '\0');
    if (crypto_scalarmult_base(reinterpret_cast<unsigned char*>(publicValue.data()), scalar.data()) != 0) {
        return std::nullopt;
    }
    return publicValue;
}

std::optional<SecureBytes> SQRLKey::x25519(ByteView scalar, ByteView point) {
    if (scalar.size() != crypto_scalarmult_SCALARBYTES || point.size() != crypto_scalarmult_BYTES ||
        !sodiumReady()) {
        return std::nullopt;
    }
    SecureBytes product(crypto_scalarmult_BYTES);
    // libsodium refuses a point of small order here.
    if (crypto_scalarmult(product.data(), scalar.data(), point.data()) != 0) {
        return std::nullopt;
    }
    return product;
}

} // namespace signet
