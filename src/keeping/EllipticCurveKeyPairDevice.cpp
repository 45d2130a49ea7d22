/*
 * Decides where new private keys are made. The secure enclave is chosen only when the platform
 * reports one, the code is not in a simulator and biometrics can be checked; otherwise the
 * keychain is used.
 */
#include "keeping/EllipticCurveKeyPairDevice.h"

#include "platform/presence/AuthenticationContext.h"

namespace signet::EllipticCurveKeyPair {

bool Device::canEvaluateBiometrics() {
    return AuthenticationContext().canEvaluatePolicy(
        AuthenticationPolicy::DeviceOwnerAuthenticationWithBiometrics);
}

bool Device::secureEnclaveAvailable() {
    return AuthenticationContext::secureEnclaveAvailable() && !runsInSimulator() && canEvaluateBiometrics();
}

Token preferredToken() {
    return Device::secureEnclaveAvailable() ? Token::secureEnclave : Token::keychain;
}

} // namespace signet::EllipticCurveKeyPair
