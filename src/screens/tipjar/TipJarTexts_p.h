#pragma once

#include <QString>

namespace signet {

// A tip-jar text: looked up in the application's bundle, the main bundle when there is none; a
// key without a translation reads as itself.
[[nodiscard]] QString tipJarText(const QString& key);

} // namespace signet
