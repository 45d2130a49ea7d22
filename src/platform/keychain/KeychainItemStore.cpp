/*
 * Describes where and how the items of one service are kept, and reads, writes and removes them
 * through a backend. Each setter returns an altered copy, and the copies share the backend and
 * presence pointers the store holds at that moment. When no backend or presence was given, those
 * pointers take the process-wide ones on first use. Reads check user presence when the stored item
 * was written to require it, and they wipe value bytes that are not handed back.
 */
#include "platform/keychain/KeychainItemStore.h"

#include "platform/keychain/KeychainError.h"
#include "platform/presence/UserPresence.h"
#include "platform/runtime/Bundle.h"

#include <QStringDecoder>
#include <sodium.h>

namespace signet {

namespace {

// Item values may be secrets: they do not linger once they are not handed on.
void wipe(QByteArray& bytes) {
    // sodium_memzero is used instead of a plain fill so that the compiler cannot optimise the
    // zeroing away.
    if (!bytes.isEmpty()) {
        sodium_memzero(bytes.data(), static_cast<std::size_t>(bytes.size()));
    }
    bytes.clear();
}

} // namespace

// An empty service argument is replaced by the main bundle's identifier, and that choice is fixed
// at construction.
KeychainItemStore::KeychainItemStore(QString service, std::shared_ptr<KeychainBackend> backend,
                                     std::shared_ptr<UserPresence> presence)
    : service_(service.isEmpty() ? Bundle::main().identifier() : std::move(service))
    , backend_(std::move(backend))
    , presence_(std::move(presence)) {}

KeychainItemStore KeychainItemStore::synchronizable(bool value) const {
    KeychainItemStore copy = *this;
    copy.synchronizable_ = value;
    return copy;
}

KeychainItemStore KeychainItemStore::accessibility(KeychainAccessibility value) const {
    KeychainItemStore copy = *this;
    copy.accessibility_ = value;
    return copy;
}

// A later call to accessibility() leaves userPresence_ set, so every copy derived from this store
// keeps requiring presence.
KeychainItemStore KeychainItemStore::accessibilityWithUserPresence(KeychainAccessibility value) const {
    KeychainItemStore copy = *this;
    copy.accessibility_ = value;
    copy.userPresence_ = true;
    return copy;
}

KeychainItemStore KeychainItemStore::authenticationPrompt(QString prompt) const {
    KeychainItemStore copy = *this;
    copy.prompt_ = std::move(prompt);
    return copy;
}

// The pointer is resolved once for each store object. Copies made before this call hold their own
// empty pointer and resolve it separately.
KeychainBackend& KeychainItemStore::backend() const {
    if (!backend_) {
        backend_ = KeychainBackend::shared();
    }
    return *backend_;
}

UserPresence& KeychainItemStore::presence() const {
    if (!presence_) {
        presence_ = UserPresence::shared();
    }
    return *presence_;
}

std::optional<QByteArray> KeychainItemStore::getData(const QString& account) const {
    std::optional<KeychainItem> item = backend().find(service_, account);
    if (!item) {
        return std::nullopt;
    }
    // The decision follows the stored item's attributes, not this store's setting. Any store that
    // reads such an item therefore asks for presence, and it shows its own prompt.
    if (item->attributes.requiresUserPresence) {
        const PresenceAnswer answer = presence().requestPresence(prompt_);
        if (answer != PresenceAnswer::Granted) {
            // The value is wiped before any throw so the secret does not survive in the item that
            // is dropped.
            wipe(item->value);
        }
        switch (answer) {
        case PresenceAnswer::Granted:
            break;
        case PresenceAnswer::Refused:
            throw KeychainError(KeychainErrorCode::AuthenticationFailed,
                                QStringLiteral("Authentication failed."));
        case PresenceAnswer::Cancelled:
            throw KeychainError(KeychainErrorCode::UserCanceled,
                                QStringLiteral("User canceled the operation."));
        case PresenceAnswer::Unavailable:
            throw KeychainError(KeychainErrorCode::PresenceUnavailable,
                                QStringLiteral("User presence cannot be checked on this device."));
        }
    }
    return std::move(item->value);
}

std::optional<QString> KeychainItemStore::getString(const QString& account) const {
    std::optional<QByteArray> data = getData(account);
    if (!data) {
        return std::nullopt;
    }
    // The decoder is stateless, so each read is decoded on its own. The raw bytes are wiped before
    // the error check, so they are gone even when decoding fails.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*data);
    wipe(*data);
    if (decoder.hasError()) {
        throw KeychainError(KeychainErrorCode::InvalidData,
                            QStringLiteral("The stored item is not UTF-8 text."));
    }
    return text;
}

void KeychainItemStore::set(const QString& value, const QString& account) const {
    set(value.toUtf8(), account);
}

void KeychainItemStore::set(const QByteArray& value, const QString& account) const {
    // A secret that needs presence is never kept where presence cannot be checked.
    if (userPresence_ && !presence().isAvailable()) {
        // The throw happens before anything is written, so an earlier item for the account stays
        // as it was.
        throw KeychainError(KeychainErrorCode::PresenceUnavailable,
                            QStringLiteral("User presence cannot be checked on this device."));
    }
    // Every setting of this store goes into the attributes. The backend finds items by service and
    // account alone, so this write replaces an item that was written with other settings.
    KeychainItemAttributes attributes;
    attributes.service = service_;
    attributes.account = account;
    attributes.synchronizable = synchronizable_;
    attributes.accessibility = accessibility_;
    attributes.requiresUserPresence = userPresence_;
    backend().write(attributes, value);
}

void KeychainItemStore::remove(const QString& account) const {
    backend().remove(service_, account);
}

} // namespace signet
