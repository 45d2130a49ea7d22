#pragma once

#include "keeping/ZyKeychain.h"
#include "platform/keychain/KeychainBackend.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "support/TestServices.h"

#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace signet::testing {

// The session's real keyring, with the application's service renamed, so that a test run in a
// user's own session never reads, changes or removes the user's items. It remembers what it
// wrote, so a test program can remove all of it when it ends.
class TestServiceKeychain final : public KeychainBackend {
public:
    [[nodiscard]] static QString testService() {
        return ZyKeychain::bundleIdentifier() + QStringLiteral(".tests");
    }

    // Makes one and registers it as the process-wide store.
    [[nodiscard]] static std::shared_ptr<TestServiceKeychain> install() {
        auto keychain = std::make_shared<TestServiceKeychain>();
        useService<KeychainBackend>(keychain);
        return keychain;
    }

    [[nodiscard]] std::optional<KeychainItem> find(const QString& service, const QString& account) override {
        std::optional<KeychainItem> item = real_.find(renamed(service), account);
        if (item) {
            item->attributes.service = service;
        }
        return item;
    }

    void write(const KeychainItemAttributes& attributes, const QByteArray& value) override {
        KeychainItemAttributes stored = attributes;
        stored.service = renamed(attributes.service);
        {
            std::lock_guard lock(mutex_);
            written_.insert({stored.service, stored.account});
        }
        real_.write(stored, value);
    }

    void remove(const QString& service, const QString& account) override {
        real_.remove(renamed(service), account);
    }

    // Removes every item written through this store.
    void removeWritten() {
        std::lock_guard lock(mutex_);
        for (const auto& [service, account] : written_) {
            real_.remove(service, account);
        }
        written_.clear();
    }

private:
    [[nodiscard]] static QString renamed(const QString& service) {
        return service == ZyKeychain::bundleIdentifier() ? testService() : service;
    }

    SecretServiceKeychain real_;
    std::mutex mutex_;
    std::set<std::pair<QString, QString>> written_;
};

} // namespace signet::testing
