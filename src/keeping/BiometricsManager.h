#pragma once

#include <QByteArray>
#include <QString>

namespace signet {

// The model of the biometrics prompt: the preferences it shows and toggles, and the image for
// the device's kind of presence check.
struct BiometricsManager {
    [[nodiscard]] bool promptedUserBefore() const;
    [[nodiscard]] bool userWantsBiometrics() const;
    void toggleUserWantsBiometrics() const;

    // The image name for a biometry type by its raw value (0 none, 1 fingerprint, 2 face).
    [[nodiscard]] static QString biometryTypeImageName(int biometryType);
    // The image's bytes from the main bundle; empty when there is no such image.
    [[nodiscard]] static QByteArray biometryTypeImage(int biometryType);
};

} // namespace signet
