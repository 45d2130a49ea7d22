/*
 * Reads and toggles the stored biometric preferences through Biometrics, and picks and loads the
 * icon for a raw biometry type from the main bundle.
 */
#include "keeping/BiometricsManager.h"

#include "keeping/Biometrics.h"
#include "platform/runtime/Bundle.h"

namespace signet {

bool BiometricsManager::promptedUserBefore() const {
    return Biometrics::boolValue(Biometrics::BoolDefaultKey::promptedUserBefore);
}

bool BiometricsManager::userWantsBiometrics() const {
    return Biometrics::boolValue(Biometrics::BoolDefaultKey::userWantsBiometrics);
}

void BiometricsManager::toggleUserWantsBiometrics() const {
    // Negates the value read at this moment, so each call flips the stored preference.
    Biometrics::set(!userWantsBiometrics(), Biometrics::BoolDefaultKey::userWantsBiometrics);
}

QString BiometricsManager::biometryTypeImageName(int biometryType) {
    switch (biometryType) {
    case 0:
        return QStringLiteral("icons8-select_none");
    case 1:
        return QStringLiteral("icons8-fingerprint");
    case 2:
        return QStringLiteral("icons8-face_id");
    // Any other raw value, negative ones included, falls back to the question-mark icon.
    default:
        return QStringLiteral("icons8-question_mark");
    }
}

QByteArray BiometricsManager::biometryTypeImage(int biometryType) {
    // The pictures are SVG, so they stay sharp at any size; a PNG of the same name also serves.
    const Bundle& bundle = Bundle::main();
    const QString name = biometryTypeImageName(biometryType);
    // The PNG is looked up even when the SVG is found, because value_or's argument is evaluated
    // before the call; the result is empty only when neither exists.
    return bundle.resource(name, QStringLiteral("svg"))
        .value_or(bundle.resource(name, QStringLiteral("png")).value_or(QByteArray()));
}

} // namespace signet
