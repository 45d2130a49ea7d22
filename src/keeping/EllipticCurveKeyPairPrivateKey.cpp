/*
 * Adds to a key the authentication context it was found or made with, and tells from its token
 * attribute whether it is held in the Secure Enclave.
 */
#include "keeping/EllipticCurveKeyPairPrivateKey.h"

#include "platform/keychain/KeyAttributes.h"

namespace signet::EllipticCurveKeyPair {

PrivateKey::PrivateKey(KeyRef underlying)
    : Key(std::move(underlying)) {}

PrivateKey::PrivateKey(KeyRef underlying, AuthenticationContextPtr context)
    : Key(std::move(underlying))
    , context_(std::move(context)) {}

bool PrivateKey::isInSecureEnclave() {
    // Goes through the cached attributes, so only a first call may query the keychain.
    const QVariant token = attributes().value(KeyAttribute::tokenID);
    return token.metaType() == QMetaType::fromType<QString>() &&
           token.toString() == KeyAttributeValue::tokenIDSecureEnclave;
}

} // namespace signet::EllipticCurveKeyPair
