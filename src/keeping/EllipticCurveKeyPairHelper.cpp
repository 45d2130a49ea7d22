/*
 * Carries out each keychain operation for one Config. Queries built from the labels and optional
 * access groups find keys, generateKeyPair makes a pair and then stores the public key separately,
 * and deleteKeys removes both. The sign, verify, encrypt and decrypt calls pass the key references
 * to KeyServices. Every keychain call is logged first through logCall, and every failure is thrown
 * as Error.
 */
#include "keeping/EllipticCurveKeyPairHelper.h"

#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/EllipticCurveKeyPair_p.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/KeyServices.h"

#include <array>

namespace signet::EllipticCurveKeyPair {

namespace {

// Taken afresh for each call, so services a test swaps in count from the next call on.
std::shared_ptr<KeyServices> services() {
    return KeyServices::shared();
}

// Finds the public key by its label and asks for a reference back. The access group is added only
// when configured, so without one the search is not narrowed by group.
QVariantMap publicKeyQuery(const Config& config) {
    QVariantMap query{
        {KeyAttribute::itemClass, KeyAttributeValue::classKey},
        {KeyAttribute::keyClass, KeyAttributeValue::keyClassPublic},
        {KeyAttribute::label, config.publicLabel},
        {KeyAttribute::returnRef, true},
    };
    if (config.publicKeyAccessGroup) {
        query.insert(KeyAttribute::accessGroup, *config.publicKeyAccessGroup);
    }
    return query;
}

// For a lookup, with the prompt and the context; for a deletion, without them.
QVariantMap privateKeyQuery(const Config& config, const AuthenticationContextPtr& context,
                            bool forUse = true) {
    QVariantMap query{
        {KeyAttribute::itemClass, KeyAttributeValue::classKey},
        {KeyAttribute::keyClass, KeyAttributeValue::keyClassPrivate},
        {KeyAttribute::label, config.privateLabel},
        {KeyAttribute::returnRef, true},
    };
    if (config.privateKeyAccessGroup) {
        query.insert(KeyAttribute::accessGroup, *config.privateKeyAccessGroup);
    }
    if (!forUse) {
        return query;
    }
    if (config.operationPrompt) {
        query.insert(KeyAttribute::operationPrompt, *config.operationPrompt);
    }
    if (context) {
        query.insert(KeyAttribute::authenticationContext, QVariant::fromValue(context));
    }
    return query;
}

KeyRef getKey(const QVariantMap& query) {
    logCall("SecItemCopyMatching", query);
    QVariant result;
    const OSStatus status = services()->copyMatching(query, &result);
    // Both a success status and a non-null KeyRef in the result are needed. A success with a
    // result of another type still throws, and the error then carries the success status.
    if (status == KeyStatus::success && result.metaType() == QMetaType::fromType<KeyRef>()) {
        if (auto key = result.value<KeyRef>()) {
            return key;
        }
    }
    throw Error::status(QStringLiteral("Could not get key for query: ") + describeAttributes(query), status);
}

// The access control of one key, or its plain protection when it has no flags.
void insertProtection(QVariantMap& attributes, const AccessControl& control) {
    // makeSecAccessControl may throw here, which stops generateKeyPair before any key is
    // generated.
    if (control.flags != 0) {
        attributes.insert(KeyAttribute::accessControl, QVariant::fromValue(control.makeSecAccessControl()));
    } else {
        attributes.insert(KeyAttribute::accessible, control.protection);
    }
}

void deleteKey(const QVariantMap& query, const QString& failure) {
    logCall("SecItemDelete", query);
    const OSStatus status = services()->remove(query);
    // A missing item counts as deleted, so deleteKeys also succeeds when no pair was ever made or
    // when it runs twice.
    if (status != KeyStatus::success && status != KeyStatus::itemNotFound) {
        throw Error::status(failure, status);
    }
}

} // namespace

PublicKeyPtr Helper::findPublicKey() const {
    return std::make_shared<PublicKey>(getKey(publicKeyQuery(config)));
}

PrivateKeyPtr Helper::findPrivateKey(const AuthenticationContextPtr& context) const {
    // With no context given, a fresh one is made. The same context goes into the query and into
    // the PrivateKey, so the key keeps the context it was found with.
    const AuthenticationContextPtr used = context ? context : AuthenticationContext::make();
    return std::make_shared<PrivateKey>(getKey(privateKeyQuery(config, used)), used);
}

std::pair<PublicKeyPtr, PrivateKeyPtr> Helper::findKeys(const AuthenticationContextPtr& context) const {
    // The private key is looked up first; if that throws, the public key is not queried.
    auto privateKey = findPrivateKey(context);
    auto publicKey = findPublicKey();
    return {std::move(publicKey), std::move(privateKey)};
}

std::pair<PublicKeyPtr, PrivateKeyPtr>
Helper::generateKeyPair(const AuthenticationContextPtr& context) const {
    // Checked before any context is made or any key is generated.
    if (config.publicLabel == config.privateLabel) {
        throw Error::inconcistency(QStringLiteral("Public key and private key can not have same label"));
    }
    const AuthenticationContextPtr used = context ? context : AuthenticationContext::make();

    // Only the private attributes ask for a permanent item, with authentication UI allowed and the
    // context attached. The public key is stored afterwards by savePublicKey.
    QVariantMap privateAttributes{
        {KeyAttribute::label, config.privateLabel},
        {KeyAttribute::isPermanent, true},
        {KeyAttribute::authenticationUI, KeyAttributeValue::authenticationUIAllow},
    };
    if (config.privateKeyAccessGroup) {
        privateAttributes.insert(KeyAttribute::accessGroup, *config.privateKeyAccessGroup);
    }
    privateAttributes.insert(KeyAttribute::authenticationContext, QVariant::fromValue(used));
    insertProtection(privateAttributes, config.privateKeyAccessControl);

    QVariantMap publicAttributes{{KeyAttribute::label, config.publicLabel}};
    if (config.publicKeyAccessGroup) {
        publicAttributes.insert(KeyAttribute::accessGroup, *config.publicKeyAccessGroup);
    }
    insertProtection(publicAttributes, config.publicKeyAccessControl);

    // A 256-bit key of Constants::keyType. Token secureEnclave adds the enclave token ID, while
    // keychain leaves it out.
    QVariantMap parameters{
        {KeyAttribute::keyType, Constants::keyType()},
        {KeyAttribute::privateKeyAttrs, privateAttributes},
        {KeyAttribute::publicKeyAttrs, publicAttributes},
        {KeyAttribute::keySizeInBits, 256},
    };
    if (config.token == Token::secureEnclave) {
        parameters.insert(KeyAttribute::tokenID, KeyAttributeValue::tokenIDSecureEnclave);
    }

    logCall("SecKeyGeneratePair", parameters);
    KeyRef publicRef;
    KeyRef privateRef;
    const OSStatus status = services()->generatePair(parameters, &publicRef, &privateRef);
    // authFailed is tested before the general check, so it gets its own message about the access
    // flags.
    if (status == KeyStatus::authFailed) {
        throw Error::status(
            QStringLiteral(
                "Could not generate keypair. Security probably doesn't like the access flags you provided. "
                "Specifically if this device doesn't have secure enclave and you pass `.privateKeyUsage`. "
                "it will produce this error."),
            status);
    }
    if (status != KeyStatus::success) {
        throw Error::status(QStringLiteral("Could not generate keypair."), status);
    }
    // A success status with a missing reference still fails, as inconcistency rather than as a
    // status error.
    if (!publicRef || !privateRef) {
        throw Error::inconcistency(
            QStringLiteral("Created private public key pair successfully, but weren't able to retreive it."));
    }
    auto publicKey = std::make_shared<PublicKey>(std::move(publicRef));
    auto privateKey = std::make_shared<PrivateKey>(std::move(privateRef), used);
    // If saving throws, the private key made above is already permanent and remains in the
    // keychain, and no pair is returned.
    savePublicKey(*publicKey, config.publicLabel);
    return {std::move(publicKey), std::move(privateKey)};
}

// Adds the key by reference under the label. A duplicate is removed with the same attributes and
// the add is tried once more. Only the second add's status then decides the outcome, since the
// removal's status is discarded.
void Helper::savePublicKey(const PublicKey& key, const QString& label) const {
    const QVariantMap item{
        {KeyAttribute::itemClass, KeyAttributeValue::classKey},
        {KeyAttribute::label, label},
        {KeyAttribute::valueRef, QVariant::fromValue(key.underlying())},
    };
    logCall("SecItemAdd", item);
    OSStatus status = services()->add(item);
    if (status == KeyStatus::duplicateItem) {
        logCall("SecItemDelete", item);
        (void)services()->remove(item);
        logCall("SecItemAdd", item);
        status = services()->add(item);
    }
    if (status == KeyStatus::unsupportedAccessControl) {
        throw Error::status(
            QStringLiteral("Could not save public key. It is possible that the access control you "
                           "have provided is not supported on this OS and/or hardware."),
            status);
    }
    if (status != KeyStatus::success) {
        throw Error::status(QStringLiteral("Could not save public key"), status);
    }
}

// The public key is deleted first; if that throws, the private key is left in place. The private
// query carries no prompt or context.
void Helper::deleteKeys() const {
    deleteKey(publicKeyQuery(config), QStringLiteral("Could not delete public key."));
    deleteKey(privateKeyQuery(config, nullptr, false), QStringLiteral("Could not delete private key."));
}

QByteArray Helper::sign(QByteArrayView data, const PrivateKey& key, Hash hash) const {
    // Signing, raw signing and decryption warn on the main thread. Encrypting and verifying do
    // not, as they take only a public key.
    warnIfOnMainThread();
    std::optional<PlatformError> error;
    auto signature = services()->createSignature(*key.underlying(), signatureAlgorithm(hash), data, &error);
    if (!signature) {
        throw Error::reported(QStringLiteral("Could not create signature."), error);
    }
    return *signature;
}

QByteArray Helper::rawSignSHA256(QByteArrayView data, const PrivateKey& key) const {
    warnIfOnMainThread();
    // The data is hashed here with libsodium, so the service signs the 32-byte digest.
    // rawVerifySHA256 hashes the same way, so the two pair up.
    const QByteArray digest = sha256(data);
    std::array<std::uint8_t, 128> signature{};
    // length goes in as the buffer's capacity, 128, and comes back as the number of bytes written;
    // only that many bytes are returned.
    std::size_t length = signature.size();
    const OSStatus status =
        services()->rawSign(*key.underlying(), kKeyPaddingPKCS1, digest, signature.data(), &length);
    if (status != KeyStatus::success) {
        throw Error::status(QStringLiteral("Could not create signature."), status);
    }
    return QByteArray(reinterpret_cast<const char*>(signature.data()), static_cast<qsizetype>(length));
}

void Helper::verify(QByteArrayView signature, QByteArrayView signedData, const PublicKey& key,
                    Hash hash) const {
    std::optional<PlatformError> error;
    const bool valid = services()->verifySignature(*key.underlying(), signatureAlgorithm(hash), signedData,
                                                   signature, &error);
    // Three outcomes: a valid signature returns. An invalid one with a reported error is sorted by
    // Error::reported. An invalid one with no error is an inconcistency.
    if (valid) {
        return;
    }
    if (error) {
        throw Error::reported(QStringLiteral("Could not verify signature."), error);
    }
    throw Error::inconcistency(
        QStringLiteral("Signature yielded no error, but still marks itself as unsuccessful"));
}

void Helper::rawVerifySHA256(QByteArrayView signature, QByteArrayView signedData,
                             const PublicKey& key) const {
    const QByteArray digest = sha256(signedData);
    const OSStatus status = services()->rawVerify(*key.underlying(), kKeyPaddingPKCS1, digest, signature);
    if (status != KeyStatus::success) {
        throw Error::status(QStringLiteral("Could not verify signature."), status);
    }
}

// The ECIES variant follows hash, so decrypt must be given the same hash the data was encrypted
// with.
QByteArray Helper::encrypt(QByteArrayView data, const PublicKey& key, Hash hash) const {
    std::optional<PlatformError> error;
    auto ciphertext =
        services()->createEncryptedData(*key.underlying(), encryptionAlgorithm(hash), data, &error);
    if (!ciphertext) {
        throw Error::reported(QStringLiteral("Could not encrypt."), error);
    }
    return *ciphertext;
}

SecureBytes Helper::decrypt(QByteArrayView data, const PrivateKey& key, Hash hash) const {
    warnIfOnMainThread();
    const KeyAlgorithm algorithm = encryptionAlgorithm(hash);
    // The output buffer is sized in advance from the algorithm and the ciphertext length. When no
    // size is known it is zero, and the plaintext is always returned at the buffer's full size.
    SecureBytes plaintext(
        KeyServices::decryptedSize(algorithm, static_cast<std::size_t>(data.size())).value_or(0));
    std::optional<PlatformError> error;
    if (!services()->createDecryptedData(*key.underlying(), algorithm, data,
                                         std::span(plaintext.data(), plaintext.size()), &error)) {
        throw Error::reported(QStringLiteral("Could not decrypt."), error);
    }
    return plaintext;
}

} // namespace signet::EllipticCurveKeyPair
