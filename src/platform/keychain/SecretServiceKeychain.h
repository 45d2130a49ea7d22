#pragma once

#include "platform/keychain/KeychainBackend.h"

namespace signet {

// Keychain items as Secret Service items (gnome-keyring on a desktop) in the default
// collection, under our own schema: service and account find an item; the other settings are
// kept as attributes beside it.
class SecretServiceKeychain final : public KeychainBackend {
public:
    [[nodiscard]] std::optional<KeychainItem> find(const QString& service, const QString& account) override;
    void write(const KeychainItemAttributes& attributes, const QByteArray& value) override;
    void remove(const QString& service, const QString& account) override;
};

} // namespace signet
