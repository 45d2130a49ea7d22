#pragma once

#include <QString>

namespace signet {

// A freshly made rescue code: 24 decimal digits.
struct RescueCode {
    inline static constexpr int kLength = 24;

    // A new code, each digit drawn uniformly from the random source.
    RescueCode();

    QString string;

    // The display form: groups of four joined by "-" (a 24-digit code shows as six groups).
    [[nodiscard]] static QString formatted(const QString& text);
};

} // namespace signet
