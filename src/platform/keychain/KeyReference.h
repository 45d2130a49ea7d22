#pragma once

#include "platform/crypto/EcKey.h"
#include "platform/keychain/KeyAccessControl.h"
#include "platform/presence/AuthenticationContext.h"

#include <memory>
#include <optional>
#include <QMetaType>
#include <QString>

namespace signet {

enum class KeyClass { Public, Private };

// A reference to a key handed out by the key services: the key, and for a private key the access
// control it was stored with and the context and prompt its uses are checked under.
class KeyReference {
public:
    KeyReference(EcKey key, KeyClass keyClass, std::optional<KeyAccessControl> accessControl = {},
                 AuthenticationContextPtr context = {}, QString operationPrompt = {});

    [[nodiscard]] const EcKey& key() const { return key_; }
    [[nodiscard]] KeyClass keyClass() const { return keyClass_; }
    [[nodiscard]] const std::optional<KeyAccessControl>& accessControl() const { return accessControl_; }
    [[nodiscard]] const AuthenticationContextPtr& context() const { return context_; }
    [[nodiscard]] const QString& operationPrompt() const { return operationPrompt_; }
    // Finds the stored item of this key: a digest of its public point, in hex.
    [[nodiscard]] QString applicationLabel() const;
    // What a log may show of the key: its class only.
    [[nodiscard]] QString description() const;

private:
    EcKey key_;
    KeyClass keyClass_;
    std::optional<KeyAccessControl> accessControl_;
    AuthenticationContextPtr context_;
    QString operationPrompt_;
};

using KeyRef = std::shared_ptr<const KeyReference>;

} // namespace signet

Q_DECLARE_METATYPE(signet::KeyRef)
