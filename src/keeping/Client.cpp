/*
 * Implements the process-wide Client. Every accessor and mutator takes the recursive mutex_. save
 * and replaceIdentity always clear the developed password, while modifyInsecureStorage clears it
 * only when the first identity's uuid changes.
 */
#include "keeping/Client.h"

#include "platform/runtime/Resolver.h"

namespace signet {

Client& Client::shared() {
    return *Resolver::resolveGlobal<std::shared_ptr<Client>>();
}

Client::Client()
    : insecureStorage_()
    , secureStorage_(SecureStorage{}) {}

InsecureStorage Client::insecureStorage() const {
    std::lock_guard lock(mutex_);
    return insecureStorage_;
}

void Client::setInsecureStorage(InsecureStorage storage) {
    // Goes through modifyInsecureStorage so the default check runs: replacing [A, B] with [B, A]
    // drops the developed password, [A, C] keeps it.
    modifyInsecureStorage([&storage](InsecureStorage& stored) { stored = std::move(storage); });
}

std::optional<SecureStorage> Client::secureStorage() const {
    std::lock_guard lock(mutex_);
    return secureStorage_;
}

void Client::setSecureStorage(std::optional<SecureStorage> storage) {
    std::lock_guard lock(mutex_);
    secureStorage_ = std::move(storage);
}

bool Client::save(const S4Identity& identity) {
    std::lock_guard lock(mutex_);
    if (secureStorage_) {
        secureStorage_->developedPassword.reset();
    }
    return insecureStorage_.save(identity);
}

bool Client::replaceIdentity(const S4Identity& previous, const S4Identity& changed) {
    std::lock_guard lock(mutex_);
    if (secureStorage_) {
        secureStorage_->developedPassword.reset();
    }
    return insecureStorage_.replace(previous, changed);
}

// The first identity counts as the default. This reads without locking; its callers here already
// hold mutex_.
std::optional<QString> Client::defaultUuid() const {
    const auto& identities = insecureStorage_.identities();
    if (identities.empty()) {
        return std::nullopt;
    }
    return identities.front().uuid;
}

void Client::dropDevelopedPasswordIfDefaultChanged(const std::optional<QString>& before) {
    if (defaultUuid() != before && secureStorage_) {
        secureStorage_->developedPassword.reset();
    }
}

} // namespace signet
