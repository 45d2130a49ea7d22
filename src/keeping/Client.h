#pragma once

#include "keeping/InsecureStorage.h"
#include "keeping/SecureStorage.h"

#include <mutex>
#include <optional>
#include <utility>

namespace signet {

class Resolver;

// The one process-wide holder of the stored identities (insecureStorage) and of the key service
// that holds the developed password after an unlock (secureStorage). Callers on any thread
// reach both through one lock, so the record is changed by one caller at a time. The container
// makes it (registerKeepingServices); a test registers its keychain backend and presence
// authority before the first use of shared().
class Client {
public:
    // Created on first use: the identity list, then the biometric record, loaded from the
    // keychain, and a key service holding no developed password.
    [[nodiscard]] static Client& shared();

    [[nodiscard]] InsecureStorage insecureStorage() const;
    void setInsecureStorage(InsecureStorage storage);
    // Runs f on the stored record under the lock and gives f's result. Should the default identity
    // change, a developed password held for the old one is dropped.
    template <typename F> decltype(auto) modifyInsecureStorage(F&& f) {
        std::lock_guard lock(mutex_);
        const std::optional<QString> before = defaultUuid();
        struct Check {
            Client* client;
            const std::optional<QString>& before;
            ~Check() { client->dropDevelopedPasswordIfDefaultChanged(before); }
        } check{this, before};
        return std::forward<F>(f)(insecureStorage_);
    }

    [[nodiscard]] std::optional<SecureStorage> secureStorage() const;
    void setSecureStorage(std::optional<SecureStorage> storage);
    template <typename F> decltype(auto) modifySecureStorage(F&& f) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(secureStorage_);
    }

    // InsecureStorage::save, and the held developed password is forgotten. True when the
    // keychain took every write.
    [[nodiscard]] bool save(const S4Identity& identity);
    // InsecureStorage::replace for the identity a password change was made from, likewise.
    [[nodiscard]] bool replaceIdentity(const S4Identity& previous, const S4Identity& changed);

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

private:
    friend void registerKeepingServices(Resolver& container);
    Client();

    [[nodiscard]] std::optional<QString> defaultUuid() const;
    void dropDevelopedPasswordIfDefaultChanged(const std::optional<QString>& before);

    mutable std::recursive_mutex mutex_;
    InsecureStorage insecureStorage_;
    std::optional<SecureStorage> secureStorage_;
};

} // namespace signet
