/*
 * Declares one preference group for BoolUserDefaultable: name is the key prefix and rawValue gives
 * the word after it, so userWantsBiometrics is read from "Biometrics.userWantsBiometrics".
 * allCases lists every enumerator for fromRawValue to search.
 */
#pragma once

#include "keeping/BoolUserDefaultable.h"

#include <array>
#include <optional>
#include <QString>

namespace signet {

// The biometric preferences, stored under "Biometrics.<key word>".
struct Biometrics : BoolUserDefaultable<Biometrics> {
    static inline constexpr char name[] = "Biometrics";

    enum class BoolDefaultKey { promptedUserBefore, userWantsBiometrics, userWantsAutomaticBiometrics };
    // Must list every enumerator, or fromRawValue never finds the word of the one left out.
    static inline constexpr std::array allCases{BoolDefaultKey::promptedUserBefore,
                                                BoolDefaultKey::userWantsBiometrics,
                                                BoolDefaultKey::userWantsAutomaticBiometrics};

    [[nodiscard]] static QString rawValue(BoolDefaultKey key);
    // Exact, case-sensitive match of the key word.
    [[nodiscard]] static std::optional<BoolDefaultKey> fromRawValue(const QString& text);
};

} // namespace signet
