#pragma once

// Identities with a known password for the administration screens' tests, kept through the shared
// client in the session's real keyring.

#include "identity/EnScrypt.h"
#include "identity/S4Identity.h"
#include "identity/S4Type1Record.h"
#include "keeping/Admin.h"
#include "keeping/Client.h"
#include "support/JumpingClock.h"
#include "support/RandomBytes.h"
#include "support/ToastTexts.h"
#include "uikit/ViewController.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace signet::testing {

// An identity with a password and a rescue-code block (no previous identities) whose password block opens
// with password and holds the given settings.
inline S4Identity identityWithPassword(const QString& password, int hintLength = 4, int verifyTime = 5,
                                       int optionFlags = 0x01F3) {
    S4Identity identity;
    identity.uuid = S4Identity::newUuid();
    identity.type1Record =
        S4Type1Record::create(ByteView(randomBytes(32)), password, false, {}, jumpingClock());
    Q_ASSERT(identity.type1Record);
    identity.type2Record =
        S4Type2Record::create(QStringLiteral("123456789012345678901234"), {}, jumpingClock());
    Q_ASSERT(identity.type2Record);
    return Admin::changePassword(identity, password, QString(),
                                 Admin::Options{verifyTime, hintLength, optionFlags}, jumpingClock());
}

// True when password opens the identity's password block.
inline bool opens(const S4Identity& identity, const QString& password) {
    if (!identity.type1Record)
        return false;
    const S4Type1Record& block = *identity.type1Record;
    const auto key = EnScrypt::forIterations(static_cast<int>(block.scryptIterationCount),
                                             SecureBytes::fromUtf8(password), block.scryptRandomSalt.bytes(),
                                             EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP);
    return key && block.decrypt(*key).has_value();
}

[[nodiscard]] inline bool storeIdentities(std::vector<S4Identity> identities) {
    return Client::shared().modifyInsecureStorage(
        [&](InsecureStorage& storage) { return storage.setIdentities(std::move(identities)); });
}

inline std::vector<S4Identity> storedIdentities() {
    return Client::shared().insecureStorage().identities();
}

} // namespace signet::testing
