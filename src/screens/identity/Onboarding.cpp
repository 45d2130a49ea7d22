/*
 * Maps each onboarding key to its stored key word, and a key word back to its key by searching the
 * case lists.
 */
#include "screens/identity/Onboarding.h"

namespace signet {

QString Onboarding::rawValue(BoolDefaultKey key) {
    switch (key) {
    case BoolDefaultKey::hasRunBefore:
        return QStringLiteral("hasRunBefore");
    case BoolDefaultKey::NewIDTypeChooserViewControllerHelp:
        return QStringLiteral("NewIDTypeChooserViewControllerHelp");
    }
    // Reached only for a value outside the named cases, and gives an empty string.
    return {};
}

QString Onboarding::rawValue(StringDefaultKey key) {
    switch (key) {
    case StringDefaultKey::ConvenienceLevel:
        return QStringLiteral("ConvenienceLevel");
    }
    return {};
}

// A linear search of allBoolCases. Since the key words differ, at most one key can match.
std::optional<Onboarding::BoolDefaultKey> Onboarding::boolKey(const QString& text) {
    for (BoolDefaultKey key : allBoolCases)
        if (rawValue(key) == text)
            return key;
    return std::nullopt;
}

// Same search over allStringCases.
std::optional<Onboarding::StringDefaultKey> Onboarding::stringKeyFor(const QString& text) {
    for (StringDefaultKey key : allStringCases)
        if (rawValue(key) == text)
            return key;
    return std::nullopt;
}

} // namespace signet
