#pragma once

namespace signet {

// Told when the user is done with the biometrics prompt.
class BiometricsManagerDelegateProtocol {
public:
    virtual ~BiometricsManagerDelegateProtocol() = default;
    virtual void biometricsManagerDidFinish() = 0;
};

} // namespace signet
