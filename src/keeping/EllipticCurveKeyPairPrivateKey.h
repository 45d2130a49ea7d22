#pragma once

#include "keeping/EllipticCurveKeyPairKey.h"
#include "platform/presence/AuthenticationContext.h"

namespace signet::EllipticCurveKeyPair {

class PrivateKey : public Key {
public:
    explicit PrivateKey(KeyRef underlying);
    // context: the authentication context the key was found or made with.
    PrivateKey(KeyRef underlying, AuthenticationContextPtr context);

    [[nodiscard]] const AuthenticationContextPtr& context() const { return context_; }
    [[nodiscard]] bool isInSecureEnclave();

private:
    AuthenticationContextPtr context_;
};

} // namespace signet::EllipticCurveKeyPair
