/*
 * Declares the onboarding preference keys, the lists of their cases and the conversions between
 * keys and key words, for the bool and string preference bases it derives from.
 */
#pragma once

#include "keeping/BoolUserDefaultable.h"
#include "keeping/StringUserDefaultable.h"

#include <array>
#include <optional>
#include <QString>

namespace signet {

// The onboarding preferences, stored under "Onboarding.<key word>".
struct Onboarding : BoolUserDefaultable<Onboarding>, StringUserDefaultable<Onboarding> {
    static inline constexpr char name[] = "Onboarding";

    enum class BoolDefaultKey { hasRunBefore, NewIDTypeChooserViewControllerHelp };
    // Must list every BoolDefaultKey: a key left out can never be found by boolKey.
    static inline constexpr std::array allBoolCases{BoolDefaultKey::hasRunBefore,
                                                    BoolDefaultKey::NewIDTypeChooserViewControllerHelp};
    enum class StringDefaultKey { ConvenienceLevel };
    // Likewise, a StringDefaultKey left out here is never found by stringKeyFor.
    static inline constexpr std::array allStringCases{StringDefaultKey::ConvenienceLevel};

    [[nodiscard]] static QString rawValue(BoolDefaultKey key);
    [[nodiscard]] static QString rawValue(StringDefaultKey key);
    // Exact, case-sensitive match of the key word; anything else makes no key.
    [[nodiscard]] static std::optional<BoolDefaultKey> boolKey(const QString& text);
    // Matches the same way as boolKey.
    [[nodiscard]] static std::optional<StringDefaultKey> stringKeyFor(const QString& text);
};

} // namespace signet
