/*
 * Keeps a process-wide registry of bundles by identifier. Each bundle has a map of Info values,
 * string tables loaded on demand and file lookup under a Qt resource prefix. The main bundle is
 * made on first use, with its compiled-in resources initialised, and placed in the registry, where
 * registerBundle and unregisterBundle cannot replace or remove it. Each bundle guards its Info
 * values and table cache with its own mutex; the registry has a separate one.
 */
#include "platform/runtime/Bundle.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <map>
#include <mutex>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initMainResources() {
    Q_INIT_RESOURCE(signet);
}

namespace signet {

namespace {

using Table = QHash<QString, QString>;

// String tables are JSON objects mapping the English text to the translation, kept as
// "<prefix>strings/<locale>/<table>.json"; the locale is tried as "de_DE", then "de", then "en".
std::optional<Table> loadTable(const QString& prefix, const QString& table) {
    // Example: locale de_DE tries de_DE, de, en; en_US becomes en_US, en once duplicates are
    // removed.
    const QLocale locale;
    QStringList names{locale.name(), locale.name().section(QLatin1Char('_'), 0, 0), QStringLiteral("en")};
    names.removeDuplicates();
    for (const auto& name : names) {
        QFile file(prefix + QStringLiteral("strings/") + name + QLatin1Char('/') + table +
                   QStringLiteral(".json"));
        // The first file that opens wins; if its JSON is not an object the table is empty, and
        // non-string values are skipped.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto object = QJsonDocument::fromJson(file.readAll()).object();
        Table entries;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString())
                entries.insert(it.key(), it.value().toString());
        }
        return entries;
    }
    return std::nullopt;
}

std::mutex gRegistryMutex;
std::map<QString, std::shared_ptr<Bundle>>& registry() {
    static std::map<QString, std::shared_ptr<Bundle>> bundles;
    return bundles;
}

} // namespace

struct Bundle::State {
    QString identifier;
    QString prefix;
    mutable std::mutex mutex;
    std::map<QString, std::any> info;
    // Caches absent tables too, so a missing file is searched for only once.
    mutable std::map<QString, std::optional<Table>> tables;
};

Bundle::Bundle(QString identifier, QString resourcePrefix)
    : d(std::make_unique<State>()) {
    d->identifier = std::move(identifier);
    d->prefix = std::move(resourcePrefix);
    // Example: a prefix "res" becomes "res/", so file names can be appended directly.
    if (!d->prefix.endsWith(QLatin1Char('/')))
        d->prefix += QLatin1Char('/');
    d->info[QStringLiteral("CFBundleIdentifier")] = d->identifier;
}

Bundle::~Bundle() = default;

Bundle& Bundle::main() {
    // A function-local static, so creation and registration happen once even when first calls are
    // concurrent.
    static Bundle& bundle = [&]() -> Bundle& {
        initMainResources();
        auto main = std::make_shared<Bundle>(QStringLiteral(SIGNET_BUNDLE_ID), QStringLiteral(":/"));
        main->setInfoValue(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(SIGNET_VERSION));
        main->setInfoValue(QStringLiteral("CFBundleVersion"), QStringLiteral(SIGNET_BUILD_NUMBER));
        main->setInfoValue(QStringLiteral("CFBundleName"), QStringLiteral("Signet"));
        std::lock_guard lock(gRegistryMutex);
        auto& slot = registry()[main->identifier()];
        slot = std::move(main);
        // The registry owns the main bundle; the returned reference stays valid because that entry
        // is never erased.
        return *slot;
    }();
    return bundle;
}

Bundle* Bundle::withIdentifier(const QString& identifier) {
    // Routed through main() so the main bundle exists before the first lookup of its identifier.
    if (identifier == QStringLiteral(SIGNET_BUNDLE_ID))
        return &main();
    std::lock_guard lock(gRegistryMutex);
    auto it = registry().find(identifier);
    return it == registry().end() ? nullptr : it->second.get();
}

void Bundle::registerBundle(std::shared_ptr<Bundle> bundle) {
    // Null bundles and the main identifier are ignored; another bundle with an identifier already
    // present replaces the old entry.
    if (!bundle || bundle->identifier() == QStringLiteral(SIGNET_BUNDLE_ID))
        return;
    std::lock_guard lock(gRegistryMutex);
    registry()[bundle->identifier()] = std::move(bundle);
}

void Bundle::unregisterBundle(const QString& identifier) {
    // The main bundle stays: references to it are handed out for the whole process.
    if (identifier == QStringLiteral(SIGNET_BUNDLE_ID))
        return;
    std::lock_guard lock(gRegistryMutex);
    registry().erase(identifier);
}

QString Bundle::identifier() const {
    return d->identifier;
}

std::any Bundle::infoValue(const QString& key) const {
    std::lock_guard lock(d->mutex);
    auto it = d->info.find(key);
    return it == d->info.end() ? std::any() : it->second;
}

void Bundle::setInfoValue(const QString& key, std::any value) {
    std::lock_guard lock(d->mutex);
    // An empty std::any removes the key rather than storing an empty value.
    if (value.has_value())
        d->info[key] = std::move(value);
    else
        d->info.erase(key);
}

QString Bundle::localizedString(const QString& key, const QString& value, const QString& table) const {
    const QString tableName = table.isEmpty() ? QStringLiteral("Localizable") : table;
    // The lock is held across the file load, so concurrent first lookups of a table load it once.
    std::lock_guard lock(d->mutex);
    auto it = d->tables.find(tableName);
    if (it == d->tables.end())
        it = d->tables.emplace(tableName, loadTable(d->prefix, tableName)).first;
    if (it->second) {
        auto entry = it->second->constFind(key);
        if (entry != it->second->constEnd())
            return *entry;
    }
    // Example: with key "Save" missing, value "Store" gives "Store" and an empty value gives
    // "Save".
    return value.isEmpty() ? key : value;
}

std::optional<QString> Bundle::path(const QString& name, const QString& type) const {
    const QString fileName = type.isEmpty() ? name : name + QLatin1Char('.') + type;
    // The direct path, e.g. prefix + "index.html", is tried before any search.
    const QString direct = d->prefix + fileName;
    if (QFileInfo(direct).isFile())
        return direct;
    // Resources may sit in a folder of their kind ("html/", "js/"); the first match wins.
    QDirIterator it(d->prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString candidate = it.next();
        if (QFileInfo(candidate).fileName() == fileName)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QByteArray> Bundle::resource(const QString& name, const QString& type) const {
    const auto found = path(name, type);
    // A file that is not found and one that cannot be read both give nothing.
    if (!found)
        return std::nullopt;
    QFile file(*found);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace signet
