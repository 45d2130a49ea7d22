#pragma once

#include <QString>

namespace signet::SQRLConstants {

// " <short version> (<build number>)" from the main bundle's Info values, read anew each time; the
// leading blank is part of it. Empty when either value is missing or is not a QString.
[[nodiscard]] QString versionString();

} // namespace signet::SQRLConstants
