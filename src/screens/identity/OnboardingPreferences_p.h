#pragma once

#include "screens/identity/ConvenienceLevel.h"

#include <optional>

namespace signet {

// The onboarding preferences the new-identity screens read and write.
[[nodiscard]] std::optional<ConvenienceLevel> storedConvenienceLevel();
void storeConvenienceLevel(ConvenienceLevel level);
[[nodiscard]] bool chooserHelpWasShown();
void setChooserHelpWasShown();

} // namespace signet
