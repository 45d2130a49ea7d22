#pragma once

#include <QString>
#include <QVariantMap>

namespace signet {

// Registers the settings bundle's defaults ("Settings.bundle/Root.plist" among the main bundle's
// resources) with the standard user defaults. A missing or malformed file registers nothing.
void registerSettingsDefaults();
// The same from a property-list file at path.
void registerSettingsDefaults(const QString& path);

// The defaults a "PreferenceSpecifiers" list gives: each entry's "DefaultValue" under its "Key",
// a later entry replacing an earlier one and an entry without "DefaultValue" removing it; entries
// without a text "Key" are skipped. Nothing when the list is missing or malformed.
[[nodiscard]] std::optional<QVariantMap> settingsDefaults(const QVariant& propertyList);

} // namespace signet
