/*
 * Serves keychain items from a map keyed by service and account, with every call under one mutex.
 * Find, write and remove first check the failing switch and throw an Unavailable KeychainError
 * while it is on; setFailing and count never throw.
 */
#include "platform/keychain/InMemoryKeychain.h"

#include "platform/keychain/KeychainError.h"

namespace signet {

void InMemoryKeychain::failIfAsked() const {
    if (failing_) {
        throw KeychainError(KeychainErrorCode::Unavailable,
                            QStringLiteral("The secret store is not available."));
    }
}

std::optional<KeychainItem> InMemoryKeychain::find(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    failIfAsked();
    const auto it = items_.find({service, account});
    if (it == items_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void InMemoryKeychain::write(const KeychainItemAttributes& attributes, const QByteArray& value) {
    std::lock_guard lock(mutex_);
    failIfAsked();
    // Overwrites any item with the same service and account, so writing twice leaves one item and
    // raises no duplicate.
    items_[{attributes.service, attributes.account}] = KeychainItem{attributes, value};
}

void InMemoryKeychain::remove(const QString& service, const QString& account) {
    std::lock_guard lock(mutex_);
    failIfAsked();
    // Erasing an absent pair does nothing and raises no error.
    items_.erase({service, account});
}

void InMemoryKeychain::setFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

std::size_t InMemoryKeychain::count() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

} // namespace signet
