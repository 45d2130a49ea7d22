/*
 * Gives the default key operations of KeyServices and leaves the item functions to subclasses.
 * Each operation maps its algorithm to a digest and refuses algorithms of the other family.
 * Signing and decryption also need a real private key and a presence check from authorizeUse
 * before EcKey or EciesCipher is called. Failures go through report into the caller's optional
 * error; rawSign and rawVerify return an OSStatus instead.
 */
#include "platform/keychain/KeyServices.h"

#include "platform/crypto/EciesCipher.h"
#include "platform/runtime/Resolver.h"

#include <algorithm>
#include <openssl/crypto.h>

namespace signet {

namespace {

// Errors use the status domain with the status as their code, so a caller can compare it with
// KeyStatus values.
PlatformError statusError(OSStatus status, const QString& description) {
    return PlatformError(PlatformError::kStatusDomain, status,
                         {{PlatformError::kDescriptionKey, description}});
}

// A null error pointer means the caller does not want the error; the empty result alone then tells
// of the failure.
void report(std::optional<PlatformError>* error, PlatformError value) {
    if (error) {
        *error = std::move(value);
    }
}

// Only the five signature algorithms map to a digest; the encryption ones give nothing and so are
// refused for signing.
std::optional<EcDigest> signatureDigest(KeyAlgorithm algorithm) {
    switch (algorithm) {
    case KeyAlgorithm::ECDSASignatureMessageX962SHA1:
        return EcDigest::Sha1;
    case KeyAlgorithm::ECDSASignatureMessageX962SHA224:
        return EcDigest::Sha224;
    case KeyAlgorithm::ECDSASignatureMessageX962SHA256:
        return EcDigest::Sha256;
    case KeyAlgorithm::ECDSASignatureMessageX962SHA384:
        return EcDigest::Sha384;
    case KeyAlgorithm::ECDSASignatureMessageX962SHA512:
        return EcDigest::Sha512;
    default:
        return std::nullopt;
    }
}

// The reverse mapping: only the encryption algorithms map, so a signature algorithm cannot be used
// to encrypt.
std::optional<EcDigest> encryptionDigest(KeyAlgorithm algorithm) {
    switch (algorithm) {
    case KeyAlgorithm::ECIESEncryptionStandardX963SHA1AESGCM:
        return EcDigest::Sha1;
    case KeyAlgorithm::ECIESEncryptionStandardX963SHA224AESGCM:
        return EcDigest::Sha224;
    case KeyAlgorithm::ECIESEncryptionStandardX963SHA256AESGCM:
        return EcDigest::Sha256;
    case KeyAlgorithm::ECIESEncryptionStandardX963SHA384AESGCM:
        return EcDigest::Sha384;
    case KeyAlgorithm::ECIESEncryptionStandardX963SHA512AESGCM:
        return EcDigest::Sha512;
    default:
        return std::nullopt;
    }
}

PlatformError unsupported() {
    return statusError(KeyStatus::param, QStringLiteral("The key does not support this algorithm."));
}

// Being marked private is not enough; the key must also carry its private part.
bool isPrivate(const KeyReference& key) {
    return key.keyClass() == KeyClass::Private && key.key().hasPrivate();
}

} // namespace

// Resolved from the global container on each call.
std::shared_ptr<KeyServices> KeyServices::shared() {
    return Resolver::resolveGlobal<std::shared_ptr<KeyServices>>();
}

std::optional<PlatformError> KeyServices::authorizeUse(const KeyReference& key) {
    // A key without access control, or whose flags hold none of the presence checks, is used
    // without asking.
    if (!key.accessControl() || !key.accessControl()->requiresPresence()) {
        return std::nullopt;
    }
    // A key without its own context is checked with a new context made for this call, under the
    // key's prompt.
    AuthenticationContextPtr context = key.context() ? key.context() : AuthenticationContext::make();
    return context->evaluateUserPresence(key.operationPrompt());
}

std::optional<KeyAccessControl> KeyServices::createAccessControl(const QString& protection,
                                                                 std::uint64_t flags,
                                                                 std::optional<PlatformError>* error) {
    // Both checks must pass. An unknown protection name is refused, and so is any flag bit outside
    // known, such as 0x4, because bit 2 is not among the flags.
    if (!KeyProtection::isKnown(protection)) {
        report(error,
               statusError(KeyStatus::param, QStringLiteral("Unknown protection %1.").arg(protection)));
        return std::nullopt;
    }
    if ((flags & ~AccessControlFlags::known) != 0) {
        report(error, statusError(KeyStatus::param, QStringLiteral("Unknown access-control flags 0x%1.")
                                                        .arg(static_cast<qulonglong>(flags), 0, 16)));
        return std::nullopt;
    }
    return KeyAccessControl{protection, flags};
}

std::optional<QByteArray> KeyServices::createSignature(const KeyReference& key, KeyAlgorithm algorithm,
                                                       QByteArrayView data,
                                                       std::optional<PlatformError>* error) {
    const auto digest = signatureDigest(algorithm);
    // Algorithm and key are checked before presence, so a call that cannot succeed never asks the
    // person.
    if (!digest || !isPrivate(key)) {
        report(error, unsupported());
        return std::nullopt;
    }
    if (auto refused = authorizeUse(key)) {
        report(error, std::move(*refused));
        return std::nullopt;
    }
    auto signature = key.key().signMessage(*digest, data);
    if (!signature) {
        report(error, statusError(KeyStatus::param, QStringLiteral("The signature could not be made.")));
    }
    return signature;
}

bool KeyServices::verifySignature(const KeyReference& key, KeyAlgorithm algorithm, QByteArrayView signedData,
                                  QByteArrayView signature, std::optional<PlatformError>* error) {
    // Verification needs no private part and asks for no presence.
    const auto digest = signatureDigest(algorithm);
    if (!digest) {
        report(error, unsupported());
        return false;
    }
    if (!key.key().verifyMessage(*digest, signedData, signature)) {
        report(error, statusError(KeyStatus::verifyFailed,
                                  QStringLiteral("The signature does not match the data.")));
        return false;
    }
    return true;
}

std::optional<QByteArray> KeyServices::createEncryptedData(const KeyReference& key, KeyAlgorithm algorithm,
                                                           QByteArrayView plaintext,
                                                           std::optional<PlatformError>* error) {
    const auto digest = encryptionDigest(algorithm);
    if (!digest) {
        report(error, unsupported());
        return std::nullopt;
    }
    // Encryption uses only the public key, so a public or a private reference works and no
    // presence is asked.
    auto ciphertext = EciesCipher::encrypt(key.key().publicKey(), *digest, plaintext);
    if (!ciphertext) {
        report(error, statusError(KeyStatus::param, QStringLiteral("The data could not be encrypted.")));
    }
    return ciphertext;
}

// Static, so a caller can size the plaintext buffer before it holds a key; a non-encryption
// algorithm gives nothing.
std::optional<std::size_t> KeyServices::decryptedSize(KeyAlgorithm algorithm, std::size_t cipherSize) {
    if (!encryptionDigest(algorithm)) {
        return std::nullopt;
    }
    return EciesCipher::plaintextSize(cipherSize);
}

bool KeyServices::createDecryptedData(const KeyReference& key, KeyAlgorithm algorithm,
                                      QByteArrayView ciphertext, std::span<std::uint8_t> plaintext,
                                      std::optional<PlatformError>* error) {
    // Every failure, including a refusal before any decryption, wipes the whole caller buffer, so
    // no partial plain text stays behind.
    const auto fail = [&](PlatformError reported) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        report(error, std::move(reported));
        return false;
    };
    const auto digest = encryptionDigest(algorithm);
    if (!digest || !isPrivate(key)) {
        return fail(unsupported());
    }
    if (auto refused = authorizeUse(key)) {
        return fail(std::move(*refused));
    }
    if (!EciesCipher::decrypt(plaintext, key.key(), *digest, ciphertext)) {
        return fail(statusError(KeyStatus::param, QStringLiteral("The data could not be decrypted.")));
    }
    return true;
}

// Returns param for a key that is not private, for null buffers or for an empty digest. Returns
// authFailed when presence is refused, and the refusal's detail is dropped.
OSStatus KeyServices::rawSign(const KeyReference& key, int, QByteArrayView digest, std::uint8_t* signature,
                              std::size_t* signatureLength) {
    if (!isPrivate(key) || signature == nullptr || signatureLength == nullptr || digest.isEmpty()) {
        return KeyStatus::param;
    }
    if (authorizeUse(key)) {
        return KeyStatus::authFailed;
    }
    const auto made = key.key().signDigest(digest);
    if (!made) {
        return KeyStatus::param;
    }
    // The length is checked before copying. With a 64-byte buffer and a 70-byte signature the call
    // returns bufferTooSmall and leaves signatureLength at 64.
    if (static_cast<std::size_t>(made->size()) > *signatureLength) {
        return KeyStatus::bufferTooSmall;
    }
    std::copy(made->begin(), made->end(), signature);
    *signatureLength = static_cast<std::size_t>(made->size());
    return KeyStatus::success;
}

// No class or presence check is made here: a public and a private reference verify the same way.
OSStatus KeyServices::rawVerify(const KeyReference& key, int, QByteArrayView digest,
                                QByteArrayView signature) {
    return key.key().verifyDigest(digest, signature) ? KeyStatus::success : KeyStatus::verifyFailed;
}

std::optional<QByteArray> KeyServices::copyExternalRepresentation(const KeyReference& key,
                                                                  std::optional<PlatformError>* error) {
    // Only references marked public are exported, and for those the public point is returned.
    if (key.keyClass() != KeyClass::Public) {
        report(error, statusError(KeyStatus::param, QStringLiteral("A private key is not exported.")));
        return std::nullopt;
    }
    return key.key().publicPoint();
}

} // namespace signet
