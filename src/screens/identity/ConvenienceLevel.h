#pragma once

#include <optional>
#include <QString>

namespace signet {

// How quickly the user wants to get going with a new identity, chosen on the onboarding security
// page and kept in the user defaults. Nothing else reads it.
enum class ConvenienceLevel { Convenient, Balanced, Secure };

[[nodiscard]] QString rawValue(ConvenienceLevel level);
// Only an exact raw value names a level.
[[nodiscard]] std::optional<ConvenienceLevel> convenienceLevelFromRawValue(const QString& text);
// The slider position of the level: 1, 2 or 3.
[[nodiscard]] float sliderPosition(ConvenienceLevel level);
// The level of a slider position already rounded to a whole number: 1 and 2 name the two lower
// levels, anything else is Secure.
[[nodiscard]] ConvenienceLevel convenienceLevelAtPosition(float position);
// The translated display text of the level; a key without translation reads as itself.
[[nodiscard]] QString dispositionText(ConvenienceLevel level);

} // namespace signet
