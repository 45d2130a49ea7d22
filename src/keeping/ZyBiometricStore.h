#pragma once

#include "keeping/SecureStore.h"
#include "platform/keychain/KeychainItemStore.h"

namespace signet {

// One text item written behind user presence and read through the presence prompt. Failures
// are printed, never passed on, except that store tells whether the text was kept.
class ZyBiometricStore : public SecureStore {
public:
    ZyBiometricStore(QString serviceIdentifier, QString accountName, KeychainItemStore kc);

    // Replaces the item in one write, so the earlier text stays until the new one is kept.
    // Refused where presence cannot be checked: no secret is kept without its protection.
    [[nodiscard]] bool store(const QString& text) override;
    // Asks for presence with "Authenticate to use identity " and the account name.
    [[nodiscard]] std::optional<QString> read() override;
    void remove() override;

    [[nodiscard]] QString prompt() const;

    QString serviceIdentifier;
    QString accountName;
    KeychainItemStore kc;
};

} // namespace signet
