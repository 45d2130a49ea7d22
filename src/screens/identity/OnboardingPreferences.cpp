/*
 * Reads and writes the convenience level and the chooser-help flag straight in the standard user
 * defaults. The keys are spelled as Onboarding.<key word>, the form Onboarding's header gives.
 */
#include "screens/identity/OnboardingPreferences_p.h"

#include "platform/runtime/UserDefaults.h"

namespace signet {

namespace {

const QString kConvenienceLevelKey = QStringLiteral("Onboarding.ConvenienceLevel");
const QString kChooserHelpKey = QStringLiteral("Onboarding.NewIDTypeChooserViewControllerHelp");

} // namespace

std::optional<ConvenienceLevel> storedConvenienceLevel() {
    // The stored string is handed to convenienceLevelFromRawValue to turn it back into a level.
    return convenienceLevelFromRawValue(UserDefaults::standard().stringForKey(kConvenienceLevelKey));
}

void storeConvenienceLevel(ConvenienceLevel level) {
    UserDefaults::standard().setValue(kConvenienceLevelKey, rawValue(level));
}

bool chooserHelpWasShown() {
    return UserDefaults::standard().boolForKey(kChooserHelpKey);
}

void setChooserHelpWasShown() {
    UserDefaults::standard().setValue(kChooserHelpKey, true);
}

} // namespace signet
