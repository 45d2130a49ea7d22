#pragma once

#include "keeping/EllipticCurveKeyPairHelper.h"

#include <utility>

namespace signet::EllipticCurveKeyPair {

// The key pair of one configuration: finds its keys, makes the pair on first use, and runs the
// key operations. The last keys found are cached; one manager is used from one thread at a time.
class Manager {
public:
    explicit Manager(Config config);

    [[nodiscard]] const Config& config() const { return config_; }
    [[nodiscard]] const Helper& helper() const { return helper_; }
    [[nodiscard]] const PublicKeyPtr& cachedPublicKey() const { return cachedPublicKey_; }
    [[nodiscard]] const PrivateKeyPtr& cachedPrivateKey() const { return cachedPrivateKey_; }

    [[nodiscard]] PublicKeyPtr publicKey();
    // The cached key only when it was found with this very context (absent matches absent).
    [[nodiscard]] PrivateKeyPtr privateKey(const AuthenticationContextPtr& context = {});
    [[nodiscard]] std::pair<PublicKeyPtr, PrivateKeyPtr> keys(const AuthenticationContextPtr& context = {});

    [[nodiscard]] QByteArray sign(QByteArrayView data, Hash hash,
                                  const AuthenticationContextPtr& context = {});
    [[nodiscard]] QByteArray rawSignSHA256(QByteArrayView data, const AuthenticationContextPtr& context = {});
    void verify(QByteArrayView signature, QByteArrayView signedData, Hash hash);
    void rawVerifySHA256(QByteArrayView signature, QByteArrayView signedData);
    [[nodiscard]] QByteArray encrypt(QByteArrayView data, Hash hash);
    [[nodiscard]] SecureBytes decrypt(QByteArrayView data, Hash hash,
                                      const AuthenticationContextPtr& context = {});

    void deleteKeyPair();
    void clearCachedKeys();

private:
    Config config_;
    Helper helper_;
    PublicKeyPtr cachedPublicKey_;
    PrivateKeyPtr cachedPrivateKey_;
};

} // namespace signet::EllipticCurveKeyPair
