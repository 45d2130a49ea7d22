/*
 * Reads a public key's external representation once and keeps it as PublicKeyData, accepting only
 * an uncompressed point.
 */
#include "keeping/EllipticCurveKeyPairPublicKey.h"

#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "platform/keychain/KeyServices.h"

namespace signet::EllipticCurveKeyPair {

PublicKey::PublicKey(KeyRef underlying)
    : Key(std::move(underlying)) {}

PublicKeyData& PublicKey::data() {
    if (cachedData_) {
        return *cachedData_;
    }
    std::optional<PlatformError> error;
    // On failure the platform error is passed on inside the thrown Error and nothing is cached, so
    // a later call reads again.
    const auto raw = KeyServices::shared()->copyExternalRepresentation(*underlying(), &error);
    if (!raw) {
        throw Error::reported(QStringLiteral("Tried reading public key bytes."), error);
    }
    // The emptiness test comes first so at(0) is never read from an empty array; the first byte
    // must be the no-compression marker.
    if (raw->isEmpty() || static_cast<std::uint8_t>(raw->at(0)) != Constants::noCompression) {
        throw Error::inconcistency(
            QStringLiteral("Tried reading public key bytes, but its headers says it is "
                           "compressed and this library only handles uncompressed keys."));
    }
    cachedData_.emplace(*raw);
    return *cachedData_;
}

} // namespace signet::EllipticCurveKeyPair
