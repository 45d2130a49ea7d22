#pragma once

#include "platform/runtime/UserDefaults.h"

#include <QString>

namespace signet {

// A group of boolean preferences whose keys are the group's name, a full stop and the key word.
// Group provides `static constexpr char name[]`, an enum class BoolDefaultKey and
// `static QString rawValue(BoolDefaultKey)`.
template <typename Group> struct BoolUserDefaultable {
    // Key is deduced on use, when Group is complete.
    template <typename Key> [[nodiscard]] static QString key(Key key) {
        return QString::fromLatin1(Group::name) + QLatin1Char('.') + Group::rawValue(key);
    }
    template <typename Key> [[nodiscard]] static bool boolValue(Key key) {
        return UserDefaults::standard().boolForKey(BoolUserDefaultable::key(key));
    }
    template <typename Key> static void set(bool value, Key key) {
        UserDefaults::standard().setValue(BoolUserDefaultable::key(key), value);
    }
};

} // namespace signet
