/*
 * Reads and writes preferences in an INI file, with registered defaults kept in memory as the
 * fallback; each instance guards its settings with its own mutex, and a process-wide standard
 * instance is made on first use unless a test one is set.
 */
#include "platform/runtime/UserDefaults.h"

#include <QSettings>
#include <QStandardPaths>

#include <mutex>

namespace signet {

struct UserDefaults::State {
    explicit State(const QString& path)
        : settings(path, QSettings::IniFormat) {}
    mutable std::mutex mutex;
    QSettings settings;
    QVariantMap registered;
};

namespace {

// Guards both the standard and the testing instance.
std::mutex gStandardMutex;
std::unique_ptr<UserDefaults> gStandard;
std::unique_ptr<UserDefaults> gTesting;

} // namespace

UserDefaults::UserDefaults(const QString& iniPath)
    : d(std::make_unique<State>(iniPath)) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    std::lock_guard lock(gStandardMutex);
    if (gTesting)
        return *gTesting;
    if (!gStandard) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Made once, in the user's generic config folder, in a file named after SIGNET_BUNDLE_ID.
        gStandard = std::make_unique<UserDefaults>(dir + QStringLiteral("/" SIGNET_BUNDLE_ID ".ini"));
    }
    return *gStandard;
}

void UserDefaults::setStandardForTesting(std::unique_ptr<UserDefaults> defaults) {
    std::lock_guard lock(gStandardMutex);
    gTesting = std::move(defaults);
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
    std::lock_guard lock(d->mutex);
    // A key registered again takes the newer value.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        d->registered.insert(it.key(), it.value());
}

QVariant UserDefaults::object(const QString& key) const {
    std::lock_guard lock(d->mutex);
    // A stored value wins over a registered default; with neither, the result is an invalid
    // QVariant, which reads as false, 0 or an empty string.
    if (d->settings.contains(key))
        return d->settings.value(key);
    return d->registered.value(key);
}

bool UserDefaults::boolForKey(const QString& key) const {
    return object(key).toBool();
}

int UserDefaults::integerForKey(const QString& key) const {
    return object(key).toInt();
}

QString UserDefaults::stringForKey(const QString& key) const {
    return object(key).toString();
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    std::lock_guard lock(d->mutex);
    // An invalid value removes the key, so a registered default shows through again.
    if (value.isValid())
        d->settings.setValue(key, value);
    else
        d->settings.remove(key);
}

void UserDefaults::removeObject(const QString& key) {
    std::lock_guard lock(d->mutex);
    d->settings.remove(key);
}

void UserDefaults::synchronize() {
    std::lock_guard lock(d->mutex);
    d->settings.sync();
}

} // namespace signet
