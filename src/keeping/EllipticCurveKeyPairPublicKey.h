#pragma once

#include "keeping/EllipticCurveKeyPairKey.h"
#include "keeping/EllipticCurveKeyPairPublicKeyData.h"

#include <optional>

namespace signet::EllipticCurveKeyPair {

class PublicKey : public Key {
public:
    explicit PublicKey(KeyRef underlying);

    [[nodiscard]] const std::optional<PublicKeyData>& cachedData() const { return cachedData_; }
    // The key's bytes, read once; only uncompressed points are taken.
    [[nodiscard]] PublicKeyData& data();

private:
    std::optional<PublicKeyData> cachedData_;
};

} // namespace signet::EllipticCurveKeyPair
