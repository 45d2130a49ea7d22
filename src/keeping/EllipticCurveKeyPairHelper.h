#pragma once

#include "identity/SecureBytes.h"
#include "keeping/EllipticCurveKeyPairConfig.h"
#include "keeping/EllipticCurveKeyPairPrivateKey.h"
#include "keeping/EllipticCurveKeyPairPublicKey.h"
#include "platform/presence/AuthenticationContext.h"

#include <memory>
#include <QByteArray>
#include <QByteArrayView>
#include <utility>

namespace signet::EllipticCurveKeyPair {

using PublicKeyPtr = std::shared_ptr<PublicKey>;
using PrivateKeyPtr = std::shared_ptr<PrivateKey>;

// The keychain and key operations of one configuration. The key operations take the key and
// touch no cache. Every failure is thrown as Error.
struct Helper {
    Config config;

    [[nodiscard]] PublicKeyPtr findPublicKey() const;
    // An absent context means a new one, which the key then carries.
    [[nodiscard]] PrivateKeyPtr findPrivateKey(const AuthenticationContextPtr& context) const;
    [[nodiscard]] std::pair<PublicKeyPtr, PrivateKeyPtr>
    findKeys(const AuthenticationContextPtr& context) const;
    [[nodiscard]] std::pair<PublicKeyPtr, PrivateKeyPtr>
    generateKeyPair(const AuthenticationContextPtr& context) const;
    void savePublicKey(const PublicKey& key, const QString& label) const;
    void deleteKeys() const;

    [[nodiscard]] QByteArray sign(QByteArrayView data, const PrivateKey& key, Hash hash) const;
    [[nodiscard]] QByteArray rawSignSHA256(QByteArrayView data, const PrivateKey& key) const;
    void verify(QByteArrayView signature, QByteArrayView signedData, const PublicKey& key, Hash hash) const;
    void rawVerifySHA256(QByteArrayView signature, QByteArrayView signedData, const PublicKey& key) const;
    [[nodiscard]] QByteArray encrypt(QByteArrayView data, const PublicKey& key, Hash hash) const;
    [[nodiscard]] SecureBytes decrypt(QByteArrayView data, const PrivateKey& key, Hash hash) const;
};

} // namespace signet::EllipticCurveKeyPair
