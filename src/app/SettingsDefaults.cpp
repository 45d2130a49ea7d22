/*
 * Reads a settings property list and registers the defaults it declares. The flow is file, then
 * parsed property list, then default map, then the standard user defaults. The loading and parsing
 * steps return quietly on failure. The map is derived on its own so that it can be checked without
 * a file.
 */
#include "app/SettingsDefaults.h"

#include "platform/runtime/Bundle.h"
#include "platform/runtime/PropertyList.h"
#include "platform/runtime/UserDefaults.h"

#include <QFile>

namespace signet {

std::optional<QVariantMap> settingsDefaults(const QVariant& propertyList) {
    if (propertyList.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariant specifiers = propertyList.toMap().value(QStringLiteral("PreferenceSpecifiers"));
    if (specifiers.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList entries = specifiers.toList();
    // A single entry that is not a map rejects the whole list before anything is collected.
    for (const QVariant& entry : entries)
        if (entry.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
    QVariantMap defaults;
    for (const QVariant& entry : entries) {
        const QVariantMap fields = entry.toMap();
        const QVariant key = fields.value(QStringLiteral("Key"));
        // Entries without a text key are skipped, and processing continues with the next one.
        if (key.typeId() != QMetaType::QString)
            continue;
        // Removing an entry undoes an earlier entry's default within this list only. For example,
        // [{Key:"a",DefaultValue:1},{Key:"a"}] gives an empty map.
        if (fields.contains(QStringLiteral("DefaultValue")))
            defaults.insert(key.toString(), fields.value(QStringLiteral("DefaultValue")));
        else
            defaults.remove(key.toString());
    }
    // A well-formed list whose entries all lack keys still returns a value, namely an empty map.
    return defaults;
}

void registerSettingsDefaults(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const std::optional<QVariant> list = readPropertyList(file.readAll());
    if (!list)
        return;
    if (const std::optional<QVariantMap> defaults = settingsDefaults(*list))
        UserDefaults::standard().registerDefaults(*defaults);
}

void registerSettingsDefaults() {
    // The main bundle registers its resources on first use.
    (void)Bundle::main();
    // The ":/" prefix is a path into the Qt resource system, not the file system.
    registerSettingsDefaults(QStringLiteral(":/Settings.bundle/Root.plist"));
}

} // namespace signet
