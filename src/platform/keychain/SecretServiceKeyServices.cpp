/*
 * Maps key items, described as attribute maps, onto libsecret password items under a schema of
 * their own, and reports every outcome as a status code. For a lookup, matchTable turns the query
 * into a match table and search runs it. oldest then picks one item, keyOf decodes its secret into
 * an EC key, and attributesOf rebuilds the attribute map from the item's string attributes. For
 * writing, protectionOf checks the requested protection. store then refuses a second item with the
 * same key class and application label, and writes the attributes together with the key bytes: DER
 * for a private key, the public point for a public one. generatePair makes a fresh pair and stores
 * each half only when that half's attribute map asks for permanence.
 */
#include "platform/keychain/SecretServiceKeyServices.h"

#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/LibSecret_p.h"

#include <openssl/crypto.h>
#include <vector>

namespace signet {

namespace {

// Attribute names written on each item. All are string attributes of the schema below, so the key
// size and the access control flags are kept as decimal text.
constexpr auto attrKeyClass = "keyClass";
constexpr auto attrLabel = "label";
constexpr auto attrAccessGroup = "accessGroup";
constexpr auto attrApplicationLabel = "applicationLabel";
constexpr auto attrKeyType = "keyType";
constexpr auto attrKeySize = "keySizeInBits";
constexpr auto attrAccessible = "accessible";
constexpr auto attrAccessControlFlags = "accessControlFlags";
constexpr auto attrTokenID = "tokenID";

using namespace libsecret;

// Built once, on first use, as a function-local static. Every search, store and clear in this file
// passes this same schema, so that attribute names are read the same way each time.
const SecretSchema* schema() {
    static const SecretSchema value =
        makeSchema(SIGNET_BUNDLE_ID ".Key", {
                                                {attrKeyClass, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrLabel, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrAccessGroup, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrApplicationLabel, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrKeyType, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrKeySize, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrAccessible, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrAccessControlFlags, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {attrTokenID, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            });
    return &value;
}

// Sends the UTF-8 form. The temporary byte array lasts only until the end of this statement.
void put(GHashTable* table, const char* key, const QString& value) {
    libsecret::put(table, key, value.toUtf8().constData());
}

// Callers treat an empty result as an attribute that is absent.
QString attribute(GHashTable* table, const char* key) {
    return QString::fromUtf8(lookup(table, key));
}

// Only a locked collection is told apart, as interactionNotAllowed. Any other error becomes
// notAvailable, and so does a null error, as when a store call returns false without setting one.
OSStatus statusOf(const ErrorPtr& error) {
    if (error && error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        return KeyStatus::interactionNotAllowed;
    }
    return KeyStatus::notAvailable;
}

// Any class other than Private gets the public class name.
QString keyClassName(KeyClass keyClass) {
    return keyClass == KeyClass::Private ? KeyAttributeValue::keyClassPrivate
                                         : KeyAttributeValue::keyClassPublic;
}

// Accepts only a QVariant that holds exactly a KeyRef, and only when that reference is non-null. A
// variant of another type is not converted, so a string, for example, yields nothing.
std::optional<KeyRef> refOf(const QVariant& value) {
    if (value.metaType() != QMetaType::fromType<KeyRef>()) {
        return std::nullopt;
    }
    auto key = value.value<KeyRef>();
    if (!key) {
        return std::nullopt;
    }
    return key;
}

// The attributes that select items; nothing when the query cannot be answered.
std::optional<TablePtr> matchTable(const QVariantMap& query) {
    // Only key items can be matched here. Any other item class makes the query unanswerable, and
    // the callers then return param.
    if (query.value(KeyAttribute::itemClass).toString() != KeyAttributeValue::classKey) {
        return std::nullopt;
    }
    // Only the keys present in the query are added, so an omitted key does not narrow the search.
    TablePtr table = newTable();
    if (query.contains(KeyAttribute::keyClass)) {
        put(table.get(), attrKeyClass, query.value(KeyAttribute::keyClass).toString());
    }
    if (query.contains(KeyAttribute::label)) {
        put(table.get(), attrLabel, query.value(KeyAttribute::label).toString());
    }
    if (query.contains(KeyAttribute::accessGroup)) {
        put(table.get(), attrAccessGroup, query.value(KeyAttribute::accessGroup).toString());
    }
    // A key reference narrows the match to that key's class and application label. A valueRef that
    // is not a live KeyRef makes the whole query unanswerable.
    if (query.contains(KeyAttribute::valueRef)) {
        const auto key = refOf(query.value(KeyAttribute::valueRef));
        if (!key) {
            return std::nullopt;
        }
        put(table.get(), attrKeyClass, keyClassName((*key)->keyClass()));
        put(table.get(), attrApplicationLabel, (*key)->applicationLabel());
    }
    return table;
}

// The result of one search. items owns the returned list. status stays success unless libsecret
// reported an error.
struct Search {
    ListPtr items;
    OSStatus status = KeyStatus::success;
};

Search search(GHashTable* table, bool loadSecrets) {
    GError* raw = nullptr;
    // SEARCH_ALL returns every match rather than one, and SEARCH_UNLOCK asks for locked items to
    // be unlocked. Secrets are loaded only when the caller will decode one.
    const int flags =
        SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
    Search found;
    found.items.reset(
        secret_password_searchv_sync(schema(), table, static_cast<SecretSearchFlags>(flags), nullptr, &raw));
    // Wrapping the error frees it on every path.
    ErrorPtr error(raw);
    if (error) {
        found.status = statusOf(error);
    }
    return found;
}

// The item stored first, so that a lookup keeps finding the same one.
SecretRetrievable* oldest(GList* items) {
    SecretRetrievable* chosen = nullptr;
    for (GList* node = items; node; node = node->next) {
        auto* item = static_cast<SecretRetrievable*>(node->data);
        if (!chosen || secret_retrievable_get_created(item) < secret_retrievable_get_created(chosen)) {
            chosen = item;
        }
    }
    return chosen;
}

// Without an accessible attribute the item has no access control. Flags that do not parse as an
// unsigned decimal, such as an empty or non-numeric string, fall back to none.
std::optional<KeyAccessControl> accessControlOf(GHashTable* table) {
    const QString protection = attribute(table, attrAccessible);
    if (protection.isEmpty()) {
        return std::nullopt;
    }
    bool ok = false;
    const std::uint64_t flags = attribute(table, attrAccessControlFlags).toULongLong(&ok);
    return KeyAccessControl{protection, ok ? flags : AccessControlFlags::none};
}

QVariantMap attributesOf(GHashTable* table) {
    // isPermanent is always true, because every item read here was stored. A missing or
    // non-numeric key size reads as 0, while the stored text "256" reads as 256.
    QVariantMap attributes{
        {KeyAttribute::itemClass, KeyAttributeValue::classKey},
        {KeyAttribute::keyClass, attribute(table, attrKeyClass)},
        {KeyAttribute::applicationLabel, attribute(table, attrApplicationLabel)},
        {KeyAttribute::keyType, attribute(table, attrKeyType)},
        {KeyAttribute::keySizeInBits, attribute(table, attrKeySize).toInt()},
        {KeyAttribute::isPermanent, true},
    };
    if (const QString label = attribute(table, attrLabel); !label.isEmpty()) {
        attributes.insert(KeyAttribute::label, label);
    }
    if (const QString group = attribute(table, attrAccessGroup); !group.isEmpty()) {
        attributes.insert(KeyAttribute::accessGroup, group);
    }
    if (const QString token = attribute(table, attrTokenID); !token.isEmpty()) {
        attributes.insert(KeyAttribute::tokenID, token);
    }
    // Both accessible and accessControl are filled from the same stored pair of protection and
    // flags.
    if (const auto control = accessControlOf(table)) {
        attributes.insert(KeyAttribute::accessible, control->protection);
        attributes.insert(KeyAttribute::accessControl, QVariant::fromValue(*control));
    }
    return attributes;
}

// Writes to *status only on failure, so the caller must set it to success beforehand. The stored
// key class decides the decoding: private items are parsed as DER, public ones as a point. The
// query's authentication context and operation prompt are attached to the returned reference.
std::optional<KeyRef> keyOf(SecretRetrievable* item, GHashTable* table, const QVariantMap& query,
                            OSStatus* status) {
    GError* raw = nullptr;
    ValuePtr value(secret_retrievable_retrieve_secret_sync(item, nullptr, &raw));
    ErrorPtr error(raw);
    // A null value with no error still fails, reported as notAvailable through statusOf.
    if (error || !value) {
        *status = statusOf(error);
        return std::nullopt;
    }
    gsize length = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
    const bool isPrivate = attribute(table, attrKeyClass) == KeyAttributeValue::keyClassPrivate;
    const auto key = isPrivate
                         ? EcKey::fromPrivateDer(std::span(bytes, length))
                         : EcKey::fromPublicPoint(QByteArrayView(bytes, static_cast<qsizetype>(length)));
    // A key whose private part disagrees with the stored class is reported as decode. An example
    // is an item marked private that yields a public key only.
    if (!key || key->hasPrivate() != isPrivate) {
        *status = KeyStatus::decode;
        return std::nullopt;
    }
    return std::make_shared<const KeyReference>(
        *key, isPrivate ? KeyClass::Private : KeyClass::Public, accessControlOf(table),
        query.value(KeyAttribute::authenticationContext).value<AuthenticationContextPtr>(),
        query.value(KeyAttribute::operationPrompt).toString());
}

// The protection of an item to be stored: its access control, else its accessibility, else the
// default. Nothing when it names a protection this store does not know.
std::optional<KeyAccessControl> protectionOf(const QVariantMap& attributes) {
    // Starts from whenUnlocked with no flags. An explicit accessControl takes precedence, and any
    // accessible value given beside it is then ignored.
    KeyAccessControl control{KeyProtection::whenUnlocked, AccessControlFlags::none};
    if (attributes.contains(KeyAttribute::accessControl)) {
        const QVariant value = attributes.value(KeyAttribute::accessControl);
        // The value must hold exactly a KeyAccessControl; a variant of any other type is refused
        // rather than converted.
        if (value.metaType() != QMetaType::fromType<KeyAccessControl>()) {
            return std::nullopt;
        }
        control = value.value<KeyAccessControl>();
    } else if (attributes.contains(KeyAttribute::accessible)) {
        control.protection = attributes.value(KeyAttribute::accessible).toString();
    }
    // Any flag bit outside the known set refuses the whole request. A single unknown bit is
    // enough.
    if (!KeyProtection::isKnown(control.protection) || (control.flags & ~AccessControlFlags::known) != 0) {
        return std::nullopt;
    }
    return control;
}

// Returns unsupportedAccessControl before touching the store when protectionOf refuses the
// attributes.
OSStatus store(const KeyReference& key, const QVariantMap& attributes) {
    const auto control = protectionOf(attributes);
    if (!control) {
        return KeyStatus::unsupportedAccessControl;
    }
    const QString keyClass = keyClassName(key.keyClass());
    // Duplicates are judged on key class and application label alone, whatever the label or access
    // group. The search does not load secrets.
    TablePtr duplicate = newTable();
    put(duplicate.get(), attrKeyClass, keyClass);
    put(duplicate.get(), attrApplicationLabel, key.applicationLabel());
    const Search existing = search(duplicate.get(), false);
    if (existing.status != KeyStatus::success) {
        return existing.status;
    }
    // Even one match gives duplicateItem, and nothing is written.
    if (existing.items) {
        return KeyStatus::duplicateItem;
    }

    const QString label = attributes.value(KeyAttribute::label).toString();
    TablePtr table = newTable();
    put(table.get(), attrKeyClass, keyClass);
    // The label attribute is stored only when non-empty, which matches attributesOf leaving it out
    // when it is empty.
    if (!label.isEmpty()) {
        put(table.get(), attrLabel, label);
    }
    put(table.get(), attrApplicationLabel, key.applicationLabel());
    // Type and size are fixed, because only 256-bit EC keys are made here; generatePair refuses
    // anything else.
    put(table.get(), attrKeyType, KeyAttributeValue::keyTypeECSECPrimeRandom);
    put(table.get(), attrKeySize, QStringLiteral("256"));
    put(table.get(), attrAccessible, control->protection);
    // Stored as decimal text, which is the form accessControlOf parses back.
    put(table.get(), attrAccessControlFlags, QString::number(control->flags));
    if (attributes.contains(KeyAttribute::accessGroup)) {
        put(table.get(), attrAccessGroup, attributes.value(KeyAttribute::accessGroup).toString());
    }
    if (attributes.contains(KeyAttribute::tokenID)) {
        put(table.get(), attrTokenID, attributes.value(KeyAttribute::tokenID).toString());
    }

    ValuePtr secret;
    if (key.keyClass() == KeyClass::Private) {
        // withPrivateDer reports false when no private DER is available; that case gives param.
        // The secret is created inside the callback, while the DER bytes are still in scope.
        if (!key.key().withPrivateDer([&secret](std::span<const std::uint8_t> der) {
                secret.reset(secret_value_new(reinterpret_cast<const gchar*>(der.data()),
                                              static_cast<gssize>(der.size()), "application/octet-stream"));
            })) {
            return KeyStatus::param;
        }
    } else {
        const QByteArray point = key.key().publicPoint();
        secret.reset(secret_value_new(point.constData(), point.size(), "application/octet-stream"));
    }
    // The item's display label, "Key" when none is given. It is not one of the matched attributes.
    const QByteArray itemLabel = (label.isEmpty() ? QStringLiteral("Key") : label).toUtf8();
    GError* raw = nullptr;
    const gboolean stored = secret_password_storev_binary_sync(
        schema(), table.get(), SECRET_COLLECTION_DEFAULT, itemLabel.constData(), secret.get(), nullptr, &raw);
    ErrorPtr error(raw);
    // A false return without an error is reported as notAvailable.
    if (!stored || error) {
        return statusOf(error);
    }
    return KeyStatus::success;
}

} // namespace

// An unanswerable query gives param. Secrets are fetched only when a reference is wanted.
OSStatus SecretServiceKeyServices::copyMatching(const QVariantMap& query, QVariant* result) {
    const auto table = matchTable(query);
    if (!table) {
        return KeyStatus::param;
    }
    const bool wantRef = query.value(KeyAttribute::returnRef).toBool();
    const bool wantAttributes = query.value(KeyAttribute::returnAttributes).toBool();
    const Search found = search(table->get(), wantRef);
    if (found.status != KeyStatus::success) {
        return found.status;
    }
    // When several items match, the one created earliest is used, so repeated lookups return the
    // same item.
    SecretRetrievable* item = oldest(found.items.get());
    if (!item) {
        return KeyStatus::itemNotFound;
    }
    // The item's own attributes are read back from this table, not from the query.
    const TablePtr attributes(secret_retrievable_get_attributes(item));
    std::optional<KeyRef> key;
    // Decoding happens before *result is touched, so on failure the result is left as it was.
    if (wantRef) {
        OSStatus status = KeyStatus::success;
        key = keyOf(item, attributes.get(), query, &status);
        if (!key) {
            return status;
        }
    }
    // With a null result the call only reports status, which makes it an existence check. The
    // outcome is an attribute map that includes the reference when one was asked for, or the
    // reference alone, or an empty QVariant.
    if (result) {
        if (wantAttributes) {
            QVariantMap map = attributesOf(attributes.get());
            if (key) {
                map.insert(KeyAttribute::valueRef, QVariant::fromValue(*key));
            }
            *result = map;
        } else if (key) {
            *result = QVariant::fromValue(*key);
        } else {
            *result = QVariant();
        }
    }
    return KeyStatus::success;
}

// Requires the key item class and a live KeyRef in valueRef. Protection, duplicate checking and
// writing are all left to store.
OSStatus SecretServiceKeyServices::add(const QVariantMap& attributes) {
    if (attributes.value(KeyAttribute::itemClass).toString() != KeyAttributeValue::classKey) {
        return KeyStatus::param;
    }
    const auto key = refOf(attributes.value(KeyAttribute::valueRef));
    if (!key) {
        return KeyStatus::param;
    }
    return store(**key, attributes);
}

// Uses the same match table as copyMatching, but clears every matching item, not only the oldest
// one.
OSStatus SecretServiceKeyServices::remove(const QVariantMap& query) {
    const auto table = matchTable(query);
    if (!table) {
        return KeyStatus::param;
    }
    GError* raw = nullptr;
    const gboolean removed = secret_password_clearv_sync(schema(), table->get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) {
        return statusOf(error);
    }
    // When no error is set, false means nothing matched, which gives itemNotFound.
    return removed ? KeyStatus::success : KeyStatus::itemNotFound;
}

OSStatus SecretServiceKeyServices::generatePair(const QVariantMap& parameters, KeyRef* publicKey,
                                                KeyRef* privateKey) {
    // Only 256-bit keys of the EC prime-random type are made; anything else gives param.
    if (parameters.value(KeyAttribute::keyType).toString() != KeyAttributeValue::keyTypeECSECPrimeRandom ||
        parameters.value(KeyAttribute::keySizeInBits).toInt() != 256) {
        return KeyStatus::param;
    }
    const QVariantMap privateAttributes = parameters.value(KeyAttribute::privateKeyAttrs).toMap();
    const QVariantMap publicAttributes = parameters.value(KeyAttribute::publicKeyAttrs).toMap();
    const auto privateControl = protectionOf(privateAttributes);
    // Both halves' protections are checked before any key is generated.
    if (!privateControl || !protectionOf(publicAttributes)) {
        return KeyStatus::unsupportedAccessControl;
    }
    // No secure element: neither a key inside one nor one bound to it can be made.
    if (parameters.contains(KeyAttribute::tokenID) ||
        (privateControl->flags & AccessControlFlags::privateKeyUsage) != 0) {
        return KeyStatus::authFailed;
    }
    // A failed generation is reported as param.
    const auto pair = EcKey::generate();
    if (!pair) {
        return KeyStatus::param;
    }
    auto made = std::make_shared<const KeyReference>(
        *pair, KeyClass::Private, privateControl,
        privateAttributes.value(KeyAttribute::authenticationContext).value<AuthenticationContextPtr>());
    // The public reference carries no access control and no authentication context.
    auto madePublic = std::make_shared<const KeyReference>(pair->publicKey(), KeyClass::Public);
    // The private half is stored before the public half. The out-parameters are written only after
    // every requested store has succeeded.
    if (privateAttributes.value(KeyAttribute::isPermanent).toBool()) {
        if (const OSStatus status = store(*made, privateAttributes); status != KeyStatus::success) {
            return status;
        }
    }
    if (publicAttributes.value(KeyAttribute::isPermanent).toBool()) {
        if (const OSStatus status = store(*madePublic, publicAttributes); status != KeyStatus::success) {
            return status;
        }
    }
    if (publicKey) {
        *publicKey = std::move(madePublic);
    }
    if (privateKey) {
        *privateKey = std::move(made);
    }
    return KeyStatus::success;
}

} // namespace signet
