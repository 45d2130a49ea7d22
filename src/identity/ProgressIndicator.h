#pragma once

#include <optional>
#include <QString>
#include <utility>

namespace signet {

// The process-wide progress report shown by the progress view.
inline constexpr char precentProgressIndicatorName[] = "precentProgressIndicator";

// Object of the notification: (fraction 0 to 1 of the poster's current task, status text).
using ProgressIndicatorPayload = std::pair<std::optional<float>, std::optional<QString>>;

// Posts on the default notification centre, synchronously on the calling thread.
void postProgressIndicator(std::optional<float> fraction, std::optional<QString> text);

} // namespace signet
