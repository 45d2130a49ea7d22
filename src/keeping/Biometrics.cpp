/*
 * Maps each biometric preference key to its stored key word and back. fromRawValue tries each case
 * of allCases in order and returns the first whose rawValue equals the text.
 */
#include "keeping/Biometrics.h"

namespace signet {

QString Biometrics::rawValue(BoolDefaultKey key) {
    switch (key) {
    case BoolDefaultKey::promptedUserBefore:
        return QStringLiteral("promptedUserBefore");
    case BoolDefaultKey::userWantsBiometrics:
        return QStringLiteral("userWantsBiometrics");
    case BoolDefaultKey::userWantsAutomaticBiometrics:
        return QStringLiteral("userWantsAutomaticBiometrics");
    }
    return {};
}

std::optional<Biometrics::BoolDefaultKey> Biometrics::fromRawValue(const QString& text) {
    for (const BoolDefaultKey key : allCases) {
        if (rawValue(key) == text) {
            return key;
        }
    }
    return std::nullopt;
}

} // namespace signet
