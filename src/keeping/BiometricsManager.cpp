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
    default:
        return QStringLiteral("icons8-question_mark");
    }
}

QByteArray BiometricsManager::biometryTypeImage(int biometryType) {
    return Bundle::main()
        .resource(biometryTypeImageName(biometryType), QStringLiteral("png"))
        .value_or(QByteArray());
}

} // namespace signet
