#pragma once

#include "keeping/EllipticCurveKeyPairAccessControl.h"
#include "platform/keychain/KeyServices.h"

#include <optional>
#include <QString>

namespace signet::EllipticCurveKeyPair {

// Where the private key is made.
enum class Token { secureEnclave, keychain };

// The message digest of signatures and of the ECIES key derivation.
enum class Hash { sha1, sha224, sha256, sha384, sha512 };

[[nodiscard]] QString rawValue(Hash hash);
// The hash named exactly by text; nothing for any other text.
[[nodiscard]] std::optional<Hash> hashFromRawValue(const QString& text);
[[nodiscard]] KeyAlgorithm signatureAlgorithm(Hash hash);
[[nodiscard]] KeyAlgorithm encryptionAlgorithm(Hash hash);

// The whole configuration of one key pair.
struct Config {
    QString publicLabel;
    // Must differ from publicLabel.
    QString privateLabel;
    // Shown when the private key needs the person to confirm their presence.
    std::optional<QString> operationPrompt;
    AccessControl publicKeyAccessControl;
    AccessControl privateKeyAccessControl;
    std::optional<QString> publicKeyAccessGroup;
    std::optional<QString> privateKeyAccessGroup;
    Token token;
};

} // namespace signet::EllipticCurveKeyPair
