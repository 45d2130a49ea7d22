#pragma once

#include <QString>

namespace ocelot {

// The scanner's localized texts, from the library's own string table ("com.brackenmoor.Ocelot"),
// else the main table; a key found in neither is shown unchanged.
class OcelotTexts {
public:
    [[nodiscard]] static QString localized(const QString& key);

    [[nodiscard]] static const QString& error();
    [[nodiscard]] static const QString& cameraAccessDeniedMessage();
    [[nodiscard]] static const QString& goMessage();
};

} // namespace ocelot
