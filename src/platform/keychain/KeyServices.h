#pragma once

#include "platform/keychain/KeyAccessControl.h"
#include "platform/keychain/KeyReference.h"
#include "platform/keychain/KeyStatus.h"
#include "platform/keychain/PlatformError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QVariant>
#include <QVariantMap>
#include <span>

namespace signet {

enum class KeyAlgorithm {
    ECDSASignatureMessageX962SHA1,
    ECDSASignatureMessageX962SHA224,
    ECDSASignatureMessageX962SHA256,
    ECDSASignatureMessageX962SHA384,
    ECDSASignatureMessageX962SHA512,
    ECIESEncryptionStandardX963SHA1AESGCM,
    ECIESEncryptionStandardX963SHA224AESGCM,
    ECIESEncryptionStandardX963SHA256AESGCM,
    ECIESEncryptionStandardX963SHA384AESGCM,
    ECIESEncryptionStandardX963SHA512AESGCM,
};

// Padding argument of the raw digest operations; elliptic-curve keys ignore it.
inline constexpr int kKeyPaddingPKCS1 = 1;

// The keychain's key items and the operations on keys. Item functions take attribute
// dictionaries (KeyAttributes.h) and answer with a status; key operations answer with a result,
// or nothing and an error. A private key whose access control asks for presence checks it
// with its context (a new one when it has none) before each signature or decryption.
class KeyServices {
public:
    virtual ~KeyServices() = default;

    // The first item matching the query: its reference (returnRef) or its attributes
    // (returnAttributes) in result.
    [[nodiscard]] virtual OSStatus copyMatching(const QVariantMap& query, QVariant* result) = 0;
    // Stores the key in valueRef with the given attributes; duplicateItem when that key of that
    // class is already stored.
    [[nodiscard]] virtual OSStatus add(const QVariantMap& attributes) = 0;
    // Removes every matching item; itemNotFound when none matched.
    [[nodiscard]] virtual OSStatus remove(const QVariantMap& query) = 0;
    // A new key pair; each half is stored when its attributes say isPermanent.
    [[nodiscard]] virtual OSStatus generatePair(const QVariantMap& parameters, KeyRef* publicKey,
                                                KeyRef* privateKey) = 0;

    [[nodiscard]] virtual std::optional<KeyAccessControl>
    createAccessControl(const QString& protection, std::uint64_t flags, std::optional<PlatformError>* error);

    [[nodiscard]] virtual std::optional<QByteArray> createSignature(const KeyReference& key,
                                                                    KeyAlgorithm algorithm,
                                                                    QByteArrayView data,
                                                                    std::optional<PlatformError>* error);
    [[nodiscard]] virtual bool verifySignature(const KeyReference& key, KeyAlgorithm algorithm,
                                               QByteArrayView signedData, QByteArrayView signature,
                                               std::optional<PlatformError>* error);
    [[nodiscard]] virtual std::optional<QByteArray> createEncryptedData(const KeyReference& key,
                                                                        KeyAlgorithm algorithm,
                                                                        QByteArrayView plaintext,
                                                                        std::optional<PlatformError>* error);
    // Size of the plain text of a cipher text; nothing when it is too short to be one.
    [[nodiscard]] static std::optional<std::size_t> decryptedSize(KeyAlgorithm algorithm,
                                                                  std::size_t cipherSize);
    // Writes decryptedSize() bytes to plaintext; on failure they are wiped.
    [[nodiscard]] virtual bool createDecryptedData(const KeyReference& key, KeyAlgorithm algorithm,
                                                   QByteArrayView ciphertext,
                                                   std::span<std::uint8_t> plaintext,
                                                   std::optional<PlatformError>* error);
    // Signs a digest the caller made. signatureLength holds the buffer's size and receives the
    // signature's.
    [[nodiscard]] virtual OSStatus rawSign(const KeyReference& key, int padding, QByteArrayView digest,
                                           std::uint8_t* signature, std::size_t* signatureLength);
    [[nodiscard]] virtual OSStatus rawVerify(const KeyReference& key, int padding, QByteArrayView digest,
                                             QByteArrayView signature);
    // The uncompressed point of a public key. Private keys are not handed out.
    [[nodiscard]] virtual std::optional<QByteArray>
    copyExternalRepresentation(const KeyReference& key, std::optional<PlatformError>* error);

    // The process-wide services, as registered in the container (the Secret Service in the application).
    [[nodiscard]] static std::shared_ptr<KeyServices> shared();

protected:
    // Checks the person's presence when the key asks for it; nothing when the key may be used.
    [[nodiscard]] std::optional<PlatformError> authorizeUse(const KeyReference& key);
};

} // namespace signet
