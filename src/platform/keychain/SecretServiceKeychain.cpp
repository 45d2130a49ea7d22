/*
 * Keeps keychain items, which are byte values found by service and account, as libsecret items
 * under a dedicated schema, and throws KeychainError on failure. lookupAttributes builds the
 * service and account table used for searching and removing. fullAttributes adds the remaining
 * settings for writing, and attributesFrom reads them back. find takes the most recently modified
 * match and reads its secret. write stores the item, then clears the same account's items whose
 * settings differ, so that a service and account pair ends up with one item. raise sorts GLib
 * errors into Locked, Unavailable or Failed.
 */
#include "platform/keychain/SecretServiceKeychain.h"

#include "platform/keychain/KeychainError.h"
#include "platform/keychain/LibSecret_p.h"

#include <vector>

namespace signet {

namespace {

constexpr auto attrService = "service";
constexpr auto attrAccount = "account";
// The two boolean attributes are written as the text "true" or "false".
constexpr auto attrSynchronizable = "synchronizable";
constexpr auto attrAccessibility = "accessibility";
constexpr auto attrUserPresence = "userPresence";

using namespace libsecret;

const SecretSchema* schema() {
    static const SecretSchema value = makeSchema(SIGNET_BUNDLE_ID ".KeychainItem",
                                                 {
                                                     {attrService, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                     {attrAccount, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                     {attrSynchronizable, SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},
                                                     {attrAccessibility, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                     {attrUserPresence, SECRET_SCHEMA_ATTRIBUTE_BOOLEAN},
                                                 });
    return &value;
}

// These names must stay in step with accessibilityFrom. The return after the switch covers enum
// values outside the listed cases.
const char* accessibilityName(KeychainAccessibility value) {
    switch (value) {
    case KeychainAccessibility::AfterFirstUnlock:
        return "afterFirstUnlock";
    case KeychainAccessibility::WhenUnlocked:
        return "whenUnlocked";
    case KeychainAccessibility::WhenUnlockedThisDeviceOnly:
        return "whenUnlockedThisDeviceOnly";
    }
    return "afterFirstUnlock";
}

// A null name or any unknown name gives AfterFirstUnlock. So "whenUnlocked" maps to WhenUnlocked,
// while an empty string maps to AfterFirstUnlock.
KeychainAccessibility accessibilityFrom(const char* name) {
    const QByteArray text(name ? name : "");
    if (text == "whenUnlocked") {
        return KeychainAccessibility::WhenUnlocked;
    }
    if (text == "whenUnlockedThisDeviceOnly") {
        return KeychainAccessibility::WhenUnlockedThisDeviceOnly;
    }
    return KeychainAccessibility::AfterFirstUnlock;
}

void put(GHashTable* table, const char* key, const QByteArray& value) {
    libsecret::put(table, key, value.constData());
}

TablePtr lookupAttributes(const QString& service, const QString& account) {
    TablePtr table = newTable();
    put(table.get(), attrService, service.toUtf8());
    put(table.get(), attrAccount, account.toUtf8());
    return table;
}

TablePtr fullAttributes(const KeychainItemAttributes& attributes) {
    TablePtr table = lookupAttributes(attributes.service, attributes.account);
    put(table.get(), attrSynchronizable, attributes.synchronizable ? "true" : "false");
    put(table.get(), attrAccessibility, accessibilityName(attributes.accessibility));
    put(table.get(), attrUserPresence, attributes.requiresUserPresence ? "true" : "false");
    return table;
}

QByteArray attribute(GHashTable* table, const char* key) {
    return QByteArray(lookup(table, key));
}

KeychainItemAttributes attributesFrom(GHashTable* table) {
    KeychainItemAttributes attributes;
    attributes.service = QString::fromUtf8(attribute(table, attrService));
    attributes.account = QString::fromUtf8(attribute(table, attrAccount));
    // Anything other than exactly "true", including a missing attribute, reads as false.
    attributes.synchronizable = attribute(table, attrSynchronizable) == "true";
    attributes.accessibility = accessibilityFrom(attribute(table, attrAccessibility).constData());
    attributes.requiresUserPresence = attribute(table, attrUserPresence) == "true";
    return attributes;
}

// Never returns. It prefers the error's own message over the fallback. D-Bus errors meaning no
// service, no owner, no server or a lost connection, and I/O errors for not found or closed, all
// become Unavailable. A locked collection becomes Locked, and everything else Failed.
[[noreturn]] void raise(const ErrorPtr& error, const char* fallback) {
    const QString message = error ? QString::fromUtf8(error->message) : QString::fromUtf8(fallback);
    KeychainErrorCode code = KeychainErrorCode::Failed;
    if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        code = KeychainErrorCode::Locked;
    } else if (error && error->domain == G_DBUS_ERROR &&
               (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN ||
                error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER || error->code == G_DBUS_ERROR_NO_SERVER ||
                error->code == G_DBUS_ERROR_DISCONNECTED)) {
        code = KeychainErrorCode::Unavailable;
    } else if (error && error->domain == G_IO_ERROR &&
               (error->code == G_IO_ERROR_NOT_FOUND || error->code == G_IO_ERROR_CLOSED)) {
        code = KeychainErrorCode::Unavailable;
    }
    throw KeychainError(code, message);
}

// table is kept so that the item's exact stored attributes can be passed to clear. item is
// borrowed from the search list and is valid only while that list lives.
struct Found {
    KeychainItemAttributes attributes;
    TablePtr table;
    SecretRetrievable* item = nullptr;
    guint64 modified = 0;
};

// Every item of the service and account, whatever its other attributes.
std::vector<Found> search(GList* items) {
    std::vector<Found> found;
    for (GList* node = items; node; node = node->next) {
        auto* item = static_cast<SecretRetrievable*>(node->data);
        Found entry;
        entry.table = TablePtr(secret_retrievable_get_attributes(item));
        entry.attributes = attributesFrom(entry.table.get());
        entry.item = item;
        entry.modified = secret_retrievable_get_modified(item);
        found.push_back(std::move(entry));
    }
    return found;
}

// Matches on service and account only, so items written with different settings are found too.
// Throws on any search error.
ListPtr searchItems(const QString& service, const QString& account, bool loadSecrets) {
    GError* raw = nullptr;
    const TablePtr attributes = lookupAttributes(service, account);
    const int flags =
        SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    ListPtr items(secret_password_searchv_sync(schema(), attributes.get(),
                                               static_cast<SecretSearchFlags>(flags), nullptr, &raw));
    ErrorPtr error(raw);
    if (error) {
        raise(error, "The secret store could not be searched.");
    }
    return items;
}

} // namespace

std::optional<KeychainItem> SecretServiceKeychain::find(const QString& service, const QString& account) {
    // Secrets are loaded because one of them will be read.
    const ListPtr items = searchItems(service, account, true);
    std::vector<Found> found = search(items.get());
    if (found.empty()) {
        return std::nullopt;
    }
    // Should several exist, the one written last is the item.
    Found* newest = &found.front();
    // The comparison is strict, so items with equal modification times keep the earlier one in
    // list order.
    for (auto& entry : found) {
        if (entry.modified > newest->modified) {
            newest = &entry;
        }
    }
    GError* raw = nullptr;
    ValuePtr value(secret_retrievable_retrieve_secret_sync(newest->item, nullptr, &raw));
    ErrorPtr error(raw);
    // A null value with no error still throws, with the fallback message.
    if (error || !value) {
        raise(error, "The item's secret could not be read.");
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    KeychainItem result;
    result.attributes = newest->attributes;
    result.value = QByteArray(bytes, static_cast<qsizetype>(length));
    return result;
}

void SecretServiceKeychain::write(const KeychainItemAttributes& attributes, const QByteArray& value) {
    const TablePtr table = fullAttributes(attributes);
    ValuePtr secret(secret_value_new(value.constData(), value.size(), "application/octet-stream"));
    // The display label is "service account"; it is not used for matching.
    const QByteArray label = QStringLiteral("%1 %2").arg(attributes.service, attributes.account).toUtf8();
    GError* raw = nullptr;
    // Replaces an item with the very same attributes; on failure the earlier item is untouched.
    const gboolean stored = secret_password_storev_binary_sync(
        schema(), table.get(), SECRET_COLLECTION_DEFAULT, label.constData(), secret.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (!stored || error) {
        raise(error, "The item could not be stored.");
    }
    // Then drop the account's items written with other settings, so exactly one remains.
    const ListPtr items = searchItems(attributes.service, attributes.account, false);
    for (const Found& entry : search(items.get())) {
        // Entries whose settings equal the written ones are the item just stored, so they are
        // kept.
        if (entry.attributes == attributes) {
            continue;
        }
        GError* clearRaw = nullptr;
        // Clearing with that entry's full attribute table targets only items that have exactly
        // those attribute values.
        secret_password_clearv_sync(schema(), entry.table.get(), nullptr, &clearRaw);
        ErrorPtr clearError(clearRaw);
        if (clearError) {
            raise(clearError, "An earlier item could not be removed.");
        }
    }
}

// Removes every item of the pair, whatever its other settings. Finding no match is not an error.
void SecretServiceKeychain::remove(const QString& service, const QString& account) {
    const TablePtr table = lookupAttributes(service, account);
    GError* raw = nullptr;
    secret_password_clearv_sync(schema(), table.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) {
        raise(error, "The item could not be removed.");
    }
}

} // namespace signet
