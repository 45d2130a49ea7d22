/*
 * Caches one configuration's key pair, makes it when it is missing, and runs signing, verifying
 * and encryption through the helper with the cached keys. publicKey() and privateKey() each try
 * the cache, then the keychain, and on an item-not-found error generate a new pair that fills both
 * caches at once. Any other error is rethrown unchanged.
 */
#include "keeping/EllipticCurveKeyPairManager.h"

#include "keeping/EllipticCurveKeyPairError.h"

namespace signet::EllipticCurveKeyPair {

namespace {

// Only a wrapped keychain status of item-not-found counts; any other code, or an error with no
// underlying error, is rethrown by the callers.
bool isItemNotFound(const Error& error) {
    return error.code() == ErrorCode::underlying && error.error() &&
           error.error()->code() == KeyStatus::itemNotFound;
}

} // namespace

// config_ is declared before helper_, so it copies config before helper_ moves it; swapping the
// two members would leave config_ with a moved-from value.
Manager::Manager(Config config)
    : config_(config)
    , helper_{std::move(config)} {}

PublicKeyPtr Manager::publicKey() {
    if (cachedPublicKey_) {
        return cachedPublicKey_;
    }
    try {
        cachedPublicKey_ = helper_.findPublicKey();
        return cachedPublicKey_;
    } catch (const Error& error) {
        if (!isItemNotFound(error)) {
            throw;
        }
    }
    auto [publicKey, privateKey] = helper_.generateKeyPair(nullptr);
    cachedPublicKey_ = std::move(publicKey);
    cachedPrivateKey_ = std::move(privateKey);
    return cachedPublicKey_;
}

PrivateKeyPtr Manager::privateKey(const AuthenticationContextPtr& context) {
    // Contexts are compared with !=, so a key cached with context A is dropped when B, or none, is
    // passed, and is then looked up again.
    if (cachedPrivateKey_ && cachedPrivateKey_->context() != context) {
        cachedPrivateKey_.reset();
    }
    if (cachedPrivateKey_) {
        return cachedPrivateKey_;
    }
    try {
        cachedPrivateKey_ = helper_.findPrivateKey(context);
        return cachedPrivateKey_;
    } catch (const Error& error) {
        if (!isItemNotFound(error)) {
            throw;
        }
        // The keychain may report a failed authentication as a missing item: while the public
        // key exists, that is reported rather than answered with a new pair.
        if ((config_.publicKeyAccessControl.flags & AccessControlFlags::privateKeyUsage) == 0) {
            // Reached only when the public key's access control lacks the private-key-usage flag;
            // failing to find the public key here, for any reason, falls through to making a new
            // pair.
            bool publicKeyFound = false;
            try {
                (void)helper_.findPublicKey();
                publicKeyFound = true;
            } catch (const Error&) {
            }
            if (publicKeyFound) {
                QVariantMap details{
                    {PlatformError::kFailureReasonKey,
                     QStringLiteral(
                         "Found public key, but couldn't find or access private key. The "
                         "errSecItemNotFound error is sometimes wrongfully reported when LAContext "
                         "authentication fails")},
                };
                if (error.error()) {
                    details.insert(PlatformError::kUnderlyingErrorKey, QVariant::fromValue(*error.error()));
                }
                throw Error::authentication(PlatformError(PlatformError::kAuthenticationDomain,
                                                          AuthenticationContext::kAuthenticationFailed,
                                                          details));
            }
        }
    }
    // The new pair, made with no context, replaces both cached keys.
    auto [publicKey, privateKey] = helper_.generateKeyPair(nullptr);
    cachedPublicKey_ = std::move(publicKey);
    cachedPrivateKey_ = std::move(privateKey);
    return cachedPrivateKey_;
}

std::pair<PublicKeyPtr, PrivateKeyPtr> Manager::keys(const AuthenticationContextPtr& context) {
    // The private key comes first: if it has to generate a pair, publicKey() then returns the new
    // public key from the cache instead of searching.
    auto privateKeyFound = privateKey(context);
    auto publicKeyFound = publicKey();
    return {std::move(publicKeyFound), std::move(privateKeyFound)};
}

QByteArray Manager::sign(QByteArrayView data, Hash hash, const AuthenticationContextPtr& context) {
    const auto key = privateKey(context);
    return helper_.sign(data, *key, hash);
}

QByteArray Manager::rawSignSHA256(QByteArrayView data, const AuthenticationContextPtr& context) {
    const auto key = privateKey(context);
    return helper_.rawSignSHA256(data, *key);
}

void Manager::verify(QByteArrayView signature, QByteArrayView signedData, Hash hash) {
    const auto key = publicKey();
    helper_.verify(signature, signedData, *key, hash);
}

void Manager::rawVerifySHA256(QByteArrayView signature, QByteArrayView signedData) {
    const auto key = publicKey();
    helper_.rawVerifySHA256(signature, signedData, *key);
}

QByteArray Manager::encrypt(QByteArrayView data, Hash hash) {
    const auto key = publicKey();
    return helper_.encrypt(data, *key, hash);
}

SecureBytes Manager::decrypt(QByteArrayView data, Hash hash, const AuthenticationContextPtr& context) {
    const auto key = privateKey(context);
    return helper_.decrypt(data, *key, hash);
}

void Manager::deleteKeyPair() {
    // The cache is cleared before deleting, so it is empty even if deleteKeys() throws; the next
    // key request searches again and makes a pair if none is left.
    clearCachedKeys();
    helper_.deleteKeys();
}

void Manager::clearCachedKeys() {
    cachedPublicKey_.reset();
    cachedPrivateKey_.reset();
}

} // namespace signet::EllipticCurveKeyPair
