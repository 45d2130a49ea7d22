#pragma once

#include "platform/runtime/UserDefaults.h"

#include <optional>
#include <QString>

namespace signet {

// A group of text preferences whose keys are the group's name, a full stop and the key word.
// Group provides `static constexpr char name[]`, an enum class StringDefaultKey and
// `static QString rawValue(StringDefaultKey)`. The setter is named setString rather than set, so
// that a group holding both kinds never takes a string literal for a Bool.
template <typename Group> struct StringUserDefaultable {
    template <typename Key> [[nodiscard]] static QString stringKey(Key key) {
        return QString::fromLatin1(Group::name) + QLatin1Char('.') + Group::rawValue(key);
    }
    template <typename Key> [[nodiscard]] static std::optional<QString> string(Key key) {
        const QVariant value = UserDefaults::standard().object(stringKey(key));
        if (!value.isValid() || value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }
    template <typename Key> static void setString(const QString& value, Key key) {
        UserDefaults::standard().setValue(stringKey(key), value);
    }
};

} // namespace signet
