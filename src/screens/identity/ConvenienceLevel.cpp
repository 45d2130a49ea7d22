/*
 * Maps each convenience level to its stored raw string, its slider position and its translated
 * display text, all taken from one table of entries.
 */
#include "screens/identity/ConvenienceLevel.h"

#include "platform/runtime/Bundle.h"

#include <array>

namespace signet {

namespace {

struct LevelEntry {
    ConvenienceLevel level;
    const char* raw;
    const char* displayKey;
};

// The entries follow the enum's order, so entry() can index the table by the level's integer
// value; reordering either one breaks that lookup.
constexpr std::array<LevelEntry, 3> kLevels{{
    {ConvenienceLevel::Convenient, "Convenient", "Disposable"},
    {ConvenienceLevel::Balanced, "Balanced", "Important, but not life or death"},
    {ConvenienceLevel::Secure, "Secure", "Of critical importance"},
}};

const LevelEntry& entry(ConvenienceLevel level) {
    return kLevels[static_cast<std::size_t>(level)];
}

} // namespace

QString rawValue(ConvenienceLevel level) {
    return QString::fromLatin1(entry(level).raw);
}

std::optional<ConvenienceLevel> convenienceLevelFromRawValue(const QString& text) {
    for (const LevelEntry& e : kLevels)
        if (text == QLatin1String(e.raw))
            return e.level;
    return std::nullopt;
}

float sliderPosition(ConvenienceLevel level) {
    // Convenient is 0 as an integer, so the positions run from 1 to 3.
    return static_cast<float>(static_cast<int>(level) + 1);
}

ConvenienceLevel convenienceLevelAtPosition(float position) {
    // The comparisons are exact: 1.5 is not rounded here and falls through to Secure.
    if (position == 1.0F)
        return ConvenienceLevel::Convenient;
    if (position == 2.0F)
        return ConvenienceLevel::Balanced;
    return ConvenienceLevel::Secure;
}

QString dispositionText(ConvenienceLevel level) {
    return Bundle::main().localizedString(QString::fromLatin1(entry(level).displayKey));
}

} // namespace signet
