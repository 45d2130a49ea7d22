#pragma once

#include "platform/keychain/KeyAccessControl.h"
#include "platform/keychain/KeyReference.h"

#include <optional>
#include <QString>
#include <QVariantMap>

namespace signet::EllipticCurveKeyPair {

// A key handed out by the key services, with its keychain attributes read once on demand.
// Errors are thrown as Error.
class Key {
public:
    explicit Key(KeyRef underlying);
    virtual ~Key() = default;

    [[nodiscard]] const KeyRef& underlying() const { return underlying_; }
    [[nodiscard]] const std::optional<QVariantMap>& cachedAttributes() const { return cachedAttributes_; }
    void setCachedAttributes(std::optional<QVariantMap> attributes) {
        cachedAttributes_ = std::move(attributes);
    }

    // The attributes, queried from the keychain the first time only.
    [[nodiscard]] const QVariantMap& attributes();
    [[nodiscard]] QString label();
    [[nodiscard]] std::optional<QString> accessGroup();
    [[nodiscard]] KeyAccessControl accessControl();
    [[nodiscard]] QVariantMap fetchAttributes() const;

private:
    KeyRef underlying_;
    std::optional<QVariantMap> cachedAttributes_;
};

} // namespace signet::EllipticCurveKeyPair
