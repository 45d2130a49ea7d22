#pragma once

#include "keeping/EllipticCurveKeyPairConfig.h"

namespace signet::EllipticCurveKeyPair {

namespace Device {
// True when a new authentication context can check biometrics.
[[nodiscard]] bool canEvaluateBiometrics();
[[nodiscard]] constexpr bool runsInSimulator() {
    return false;
}
// A secure element is used only where the platform has one and biometrics can be checked;
// this platform has none.
[[nodiscard]] bool secureEnclaveAvailable();
} // namespace Device

// secureEnclave when one is available, else keychain.
[[nodiscard]] Token preferredToken();

} // namespace signet::EllipticCurveKeyPair
