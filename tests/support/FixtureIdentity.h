#pragma once

#include "identity/S4Identity.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace signet::testing {

// A stored identity made from fixed keys, without any key stretching: the password block is
// sealed under a fixed developed password, the previous-identities block under the IMK. Tests
// derive the expected site keys from these raw values with libsodium alone.
struct FixtureIdentity {
    QByteArray identityUnlockKey;               // 32 bytes
    QByteArray identityMasterKey;               // EnHash(IUK, 16)
    QByteArray identityLockKey;                 // X25519 public value of the IUK
    QByteArray developedPassword;               // 32 bytes; its hex text opens the password block
    std::vector<QByteArray> previousUnlockKeys; // oldest last, as the block lists them

    // previousCount previous identities (0 gives no previous-identities block).
    [[nodiscard]] static FixtureIdentity make(int previousCount = 0);

    [[nodiscard]] S4Identity identity() const;
    [[nodiscard]] QString developedPasswordHex() const;

    // The previous identity's master key: EnHash(previous unlock key n, 16), n from 1.
    [[nodiscard]] QByteArray previousMasterKey(int n) const;
    // The previous identity's lock key: X25519 public value of its unlock key.
    [[nodiscard]] QByteArray previousLockKey(int n) const;
    // Base64url Ed25519 public key seeded by HMAC-SHA-256(masterKey, siteKeyString).
    [[nodiscard]] static QString sitePublicKey(const QByteArray& masterKey, const QString& siteKeyString);
    // The (SUK, VUK) pair a site stores for a lock key (ILK) and a random lock key.
    [[nodiscard]] static std::pair<QByteArray, QByteArray> serverUnlockKeys(const QByteArray& lockKey);
};

} // namespace signet::testing
