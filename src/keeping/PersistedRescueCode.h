#pragma once

#include "identity/SecureBytes.h"
#include "keeping/EllipticCurveKeyPairManager.h"
#include "keeping/EnclaveBackedProtocol.h"
#include "keeping/KeyChainKit.h"
#include "platform/presence/AuthenticationContext.h"

#include <optional>
#include <QByteArray>
#include <QString>

namespace signet {

// Read access to the rescue code kept on this device: the keychain item "SQRLRescueCode" holds
// a keyed archive of its ECIES cipher text for the rescue-code key pair, whose private key is
// used only after the person confirms their presence.
class PersistedRescueCode {
public:
    inline static const QString kAccount = QStringLiteral("SQRLRescueCode");
    inline static const QString kOperationPrompt = QStringLiteral("Decrypt Rescue Code");

    PersistedRescueCode();

    // Points the key-pair component's logger at standard output and returns a manager of the
    // rescue-code key pair with nothing cached.
    [[nodiscard]] static EllipticCurveKeyPair::Manager makeKeyPairManager();

    // The code's bytes, or nothing on any failure: no item, an unreadable item, no usable key,
    // a refused or cancelled check, a failed decryption.
    [[nodiscard]] std::optional<SecureBytes> read();

    EllipticCurveKeyPair::Manager keypair;
    // Never absent.
    AuthenticationContextPtr context;
    KeyChainKit<QByteArray> backingstore;
};

static_assert(EnclaveBackedProtocol<PersistedRescueCode>);

} // namespace signet
