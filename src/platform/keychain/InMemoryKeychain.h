#pragma once

#include "platform/keychain/KeychainBackend.h"

#include <map>
#include <mutex>
#include <utility>

namespace signet {

// Keychain items held in memory, for tests that do not need the real keyring. It can be made
// to fail every call, as a locked or absent store does.
class InMemoryKeychain final : public KeychainBackend {
public:
    [[nodiscard]] std::optional<KeychainItem> find(const QString& service, const QString& account) override;
    void write(const KeychainItemAttributes& attributes, const QByteArray& value) override;
    void remove(const QString& service, const QString& account) override;

    void setFailing(bool failing);
    [[nodiscard]] std::size_t count() const;

private:
    void failIfAsked() const;

    mutable std::mutex mutex_;
    bool failing_ = false;
    std::map<std::pair<QString, QString>, KeychainItem> items_;
};

} // namespace signet
