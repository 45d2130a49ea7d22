#pragma once

#include "identity/EnScrypt.h"

#include <QString>

namespace signet {

// The clock the new-identity screens time their key stretching with: the one registered in the
// service container under kKeyStretchingClockName, else the steady clock. Tests register a clock
// that runs fast so that each stretching ends after one iteration.
inline const QString kKeyStretchingClockName = QStringLiteral("keyStretchingClock");
[[nodiscard]] EnScrypt::Clock keyStretchingClock();

} // namespace signet
