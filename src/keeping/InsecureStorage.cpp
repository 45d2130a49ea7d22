/*
 * Keeps the identity list and the biometric password record in memory and writes each to the
 * keychain whenever it is set, the list to a synchronizable store and the record to a
 * non-synchronizable one. While the stored list cannot be read, loadError_ holds why and every
 * write first reads it again, putting what was added meanwhile in front through addedFirst(). A
 * list that exists but does not decode is kept aside under its own account before anything
 * overwrites it.
 */
#include "keeping/InsecureStorage.h"

#include "identity/KeyedDecodingError.h"
#include "keeping/ZyKeychain.h"
#include "platform/keychain/KeychainError.h"
#include "platform/keychain/KeychainItemStore.h"
#include "platform/runtime/Logger.h"
#include "shared/LogCategories.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace signet {

namespace {

const Logger& log() {
    return LogCategory::InsecureStorage();
}

QString account(const char* name) {
    return QString::fromLatin1(name);
}

KeychainItemStore identityStore() {
    // Differs from localStore() only in being synchronizable; the identity list uses this one, the
    // biometric items the other.
    return KeychainItemStore(ZyKeychain::bundleIdentifier())
        .synchronizable(true)
        .accessibility(KeychainAccessibility::AfterFirstUnlock);
}

KeychainItemStore localStore() {
    return KeychainItemStore(ZyKeychain::bundleIdentifier())
        .synchronizable(false)
        .accessibility(KeychainAccessibility::AfterFirstUnlock);
}

std::optional<QString> utf8Text(const QByteArray& bytes) {
    // Stateless, so each call decodes the whole buffer on its own; any invalid UTF-8 sets the
    // error and the function returns nothing rather than text with replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<S4Identity>> decodeIdentities(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // All or nothing: a parse error, a non-array document, a non-object element or an identity
    // that fails to decode rejects the whole list.
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        return std::nullopt;
    }
    std::vector<S4Identity> identities;
    try {
        for (const QJsonValue& value : document.array()) {
            if (!value.isObject()) {
                return std::nullopt;
            }
            identities.push_back(S4Identity::fromJson(value.toObject()));
        }
    } catch (const KeyedDecodingError&) {
        return std::nullopt;
    }
    return identities;
}

// The identities added while the stored list could not be read, then the stored ones they do not
// already hold.
std::vector<S4Identity> addedFirst(std::vector<S4Identity> added, std::vector<S4Identity> stored) {
    std::vector<S4Identity> merged = std::move(added);
    const std::size_t addedCount = merged.size();
    for (S4Identity& identity : stored) {
        // Recomputed each pass because push_back may reallocate; it bounds the search to the added
        // part only. Example: added [B], stored [A, B, C] gives [B, A, C].
        const auto end = merged.begin() + static_cast<std::ptrdiff_t>(addedCount);
        const bool held = std::any_of(merged.begin(), end, [&identity](const S4Identity& other) {
            return other.uuid == identity.uuid;
        });
        if (!held) {
            merged.push_back(std::move(identity));
        }
    }
    return merged;
}

} // namespace

InsecureStorage::InsecureStorage() {
    loadIdentities();
    loadBiometricPassword();
}

InsecureStorage InsecureStorage::empty() {
    return InsecureStorage(Uninitialised{});
}

bool InsecureStorage::setIdentities(std::vector<S4Identity> identities) {
    identities_ = std::move(identities);
    return saveIdentities();
}

bool InsecureStorage::setBiometricEncryptedDevelopedPassword(
    std::optional<BiometricEncryptedDevelopedPassword> record) {
    biometricEncryptedDevelopedPassword_ = std::move(record);
    return saveBiometricPassword();
}

std::optional<S4Identity> InsecureStorage::defaultIdentity() const {
    if (identities_.empty()) {
        log().info(QStringLiteral("There is no Default Identity"));
        return std::nullopt;
    }
    log().info(QStringLiteral("There is a Default Identity"));
    return identities_.front();
}

bool InsecureStorage::save(const S4Identity& identity) {
    readIfUnread();
    std::vector<S4Identity> identities = identities_;
    // Inserted in front, which makes it the default identity; the list is not searched for an
    // entry with the same uuid.
    identities.insert(identities.begin(), identity);
    const bool listSaved = setIdentities(std::move(identities));
    // Both writes run even when the first fails, and true means both were taken.
    const bool recordDropped = setBiometricEncryptedDevelopedPassword(std::nullopt);
    return listSaved && recordDropped;
}

bool InsecureStorage::replace(const S4Identity& previous, const S4Identity& changed) {
    // Read first, so that the identity replaced is found in the stored list.
    readIfUnread();
    std::vector<S4Identity> identities = identities_;
    auto it = std::find_if(identities.begin(), identities.end(),
                           [&previous](const S4Identity& stored) { return stored.uuid == previous.uuid; });
    if (it == identities.end()) {
        // A previous identity not in the list is handled like save(): changed goes first.
        identities.insert(identities.begin(), changed);
    } else {
        *it = changed;
    }
    const bool listSaved = setIdentities(std::move(identities));
    const bool recordDropped = setBiometricEncryptedDevelopedPassword(std::nullopt);
    return listSaved && recordDropped;
}

void InsecureStorage::loadIdentities() {
    // Writes back only after a successful read, so a missing, failed or undecodable list is not
    // overwritten at start-up.
    if (readStoredList() == ListRead::Read) {
        (void)saveIdentities();
    }
}

bool InsecureStorage::retryLoad() {
    // Nothing failed before, so there is nothing to read or write.
    if (!loadError_) {
        return true;
    }
    readIfUnread();
    // A read that now finds no item or an undecodable list also clears loadError_, and then only
    // the identities added meanwhile are written.
    return !loadError_ && saveIdentities();
}

void InsecureStorage::readIfUnread() {
    // Rereads only after a failure: rereading a list already read would merge back, through
    // addedFirst(), stored identities since removed from memory.
    if (loadError_) {
        (void)readStoredList();
    }
}

InsecureStorage::ListRead InsecureStorage::readStoredList() {
    std::optional<QString> text;
    try {
        text = identityStore().getString(account(identitiesAccount));
    } catch (const KeychainError& error) {
        // Only InvalidData means the item exists but is not text; any other error is a store
        // failure that keeps the list unread and blocks writes.
        if (error.code() != KeychainErrorCode::InvalidData) {
            log().error(QStringLiteral("error Loading Identities: ") + error.localizedDescription());
            loadError_ = error;
            return ListRead::Failed;
        }
        // Not even text: keep the raw bytes like any other unreadable list.
        try {
            // A failure here is ignored, and unreadableList_ keeps whatever it held before.
            unreadableList_ = identityStore().getData(account(identitiesAccount));
        } catch (const KeychainError&) {
        }
        log().error(QStringLiteral("Stored Identities are not readable; keeping them aside"));
        (void)keepUnreadableList();
        loadError_.reset();
        return ListRead::Missing;
    }
    loadError_.reset();
    // No item at all: nothing to merge, and the next write creates the list.
    if (!text) {
        return ListRead::Missing;
    }
    const QByteArray json = text->toUtf8();
    std::optional<std::vector<S4Identity>> decoded = decodeIdentities(json);
    if (!decoded) {
        // Never lose a list we cannot read: its bytes go aside before the list is written again.
        unreadableList_ = json;
        // If keeping the bytes aside fails, unreadableList_ stays set, and saveIdentities()
        // retries it and refuses to write until it succeeds.
        log().error(QStringLiteral("Stored Identities are not readable; keeping them aside"));
        (void)keepUnreadableList();
        return ListRead::Missing;
    }
    log().info(QStringLiteral("%1 Identities Loaded from Keychain").arg(decoded->size()));
    identities_ = addedFirst(std::move(identities_), std::move(*decoded));
    return ListRead::Read;
}

void InsecureStorage::loadBiometricPassword() {
    log().info(QStringLiteral("Loading Encrypted Biometric to Keychain"));
    std::optional<QString> text;
    try {
        text = localStore().getString(account(biometricDataAccount));
    } catch (const KeychainError& error) {
        log().info(QStringLiteral("error Loading Biometric Protected Password: ") +
                   error.localizedDescription());
        return;
    }
    if (!text) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // A malformed record, like a keychain error above, is dropped silently and the record stays
    // unset.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return;
    }
    std::optional<BiometricEncryptedDevelopedPassword> record;
    try {
        record = BiometricEncryptedDevelopedPassword::fromJson(document.object());
    } catch (const KeyedDecodingError&) {
        return;
    }
    // Going through the setter writes the record straight back to the local store.
    log().info(QStringLiteral("Biometric Protected Password Loaded from Keychain"));
    (void)setBiometricEncryptedDevelopedPassword(std::move(record));
}

bool InsecureStorage::keepUnreadableList() {
    if (!unreadableList_) {
        return true;
    }
    try {
        identityStore().set(*unreadableList_, account(unreadableIdentitiesAccount));
    } catch (const KeychainError& error) {
        log().error(QStringLiteral("error Saving Unreadable Identities ") + error.localizedDescription());
        return false;
    }
    // Cleared only after the write succeeds, so a failed one is retried on the next save.
    unreadableList_.reset();
    return true;
}

bool InsecureStorage::saveIdentities() {
    readIfUnread();
    // Writing now would replace a stored list that has not been read, so the save is refused.
    if (loadError_) {
        log().error(QStringLiteral("Identities not saved: the stored list could not be read"));
        return false;
    }
    log().info(QStringLiteral("Saving %1 Identities to Keychain").arg(identities_.size()));
    // An unreadable list is only overwritten once its bytes are kept aside.
    if (!keepUnreadableList()) {
        return false;
    }
    QJsonArray array;
    for (const S4Identity& identity : identities_) {
        array.append(identity.toJson());
    }
    const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    // The store takes text, so the compact JSON is decoded as UTF-8 first.
    const std::optional<QString> text = utf8Text(json);
    if (!text) {
        log().error(QStringLiteral("Identities could not be encoded"));
        return false;
    }
    try {
        identityStore().set(*text, account(identitiesAccount));
    } catch (const KeychainError& error) {
        log().info(QStringLiteral("error Saving Identities ") + error.localizedDescription());
        return false;
    }
    return true;
}

bool InsecureStorage::saveBiometricPassword() const {
    // No record means both the data item and the key item are removed; both removals run, and both
    // must succeed.
    if (!biometricEncryptedDevelopedPassword_) {
        const bool keyRemoved = removeKeychainItem(account(biometricKeyAccount));
        const bool dataRemoved = removeKeychainItem(account(biometricDataAccount));
        return keyRemoved && dataRemoved;
    }
    log().info(QStringLiteral("Saving Encrypted Biometric to Keychain"));
    const QByteArray json =
        QJsonDocument(biometricEncryptedDevelopedPassword_->toJson()).toJson(QJsonDocument::Compact);
    const std::optional<QString> text = utf8Text(json);
    if (!text) {
        log().error(QStringLiteral("Biometric Protected Password could not be encoded"));
        return false;
    }
    // Only the data item is written here; the item under biometricKeyAccount is left as it is.
    return setKeychainString(account(biometricDataAccount), *text);
}

bool InsecureStorage::removeKeychainItem(const QString& account) {
    // Failures are logged at info level through the keychain logger and reported as false, not
    // thrown.
    try {
        localStore().remove(account);
    } catch (const KeychainError& error) {
        ZyKeychain::log().info(QStringLiteral("error Saving To Keychain ") + error.localizedDescription());
        return false;
    }
    return true;
}

bool InsecureStorage::setKeychainString(const QString& account, const QString& value) {
    try {
        localStore().set(value, account);
    } catch (const KeychainError& error) {
        ZyKeychain::log().info(QStringLiteral("error Saving To Keychain ") + error.localizedDescription());
        return false;
    }
    return true;
}

} // namespace signet
