#pragma once

#include <memory>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace signet {

// Preferences over QSettings (INI). Registered defaults are kept in memory and read when a key
// has no stored value; they are never written to the file.
class UserDefaults {
public:
    explicit UserDefaults(const QString& iniPath);
    ~UserDefaults();

    static UserDefaults& standard();
    // Test hook: replaces the standard defaults (nullptr restores the real one).
    static void setStandardForTesting(std::unique_ptr<UserDefaults> defaults);

    void registerDefaults(const QVariantMap& defaults);
    [[nodiscard]] QVariant object(const QString& key) const;
    [[nodiscard]] bool boolForKey(const QString& key) const;
    [[nodiscard]] int integerForKey(const QString& key) const;
    [[nodiscard]] QString stringForKey(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
    void removeObject(const QString& key);
    void synchronize();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace signet
