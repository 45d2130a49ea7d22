#pragma once

#include <optional>
#include <QString>

namespace signet {

// A password's strength as the zxcvbn estimator rates it: a score from 0 to 4 and its feedback.
struct PasswordStrength {
    enum class Score {
        TooGuessable = 0,
        VeryGuessable = 1,
        SomewhatGuessable = 2,
        SafelyUnguessable = 3,
        VeryUngessable = 4,
    };

    struct Result {
        Score score = Score::TooGuessable;
        std::optional<QString> warning;
        std::optional<QString> suggestions;

        bool operator==(const Result&) const = default;
    };

    // Only 0 to 4 make a score.
    [[nodiscard]] static std::optional<Score> scoreFromRawValue(int rawValue);

    // Rates the password; absent when the estimator script is missing or gives no usable score.
    // On the main thread one estimator, with the script evaluated once, serves every call; on
    // other threads each call makes its own.
    [[nodiscard]] static std::optional<Result> evaluate(const QString& password);
};

} // namespace signet
