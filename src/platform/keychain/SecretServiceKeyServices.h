#pragma once

#include "platform/keychain/KeyServices.h"

namespace signet {

// Key items as Secret Service items in the default collection, under a schema of their own:
// class, label, access group and application label find a key; its protection and access
// control are kept beside it. The private key's PKCS#8 form is the item's secret. There is no
// secure element here: a pair asked for in one is refused with authFailed.
class SecretServiceKeyServices final : public KeyServices {
public:
    [[nodiscard]] OSStatus copyMatching(const QVariantMap& query, QVariant* result) override;
    [[nodiscard]] OSStatus add(const QVariantMap& attributes) override;
    [[nodiscard]] OSStatus remove(const QVariantMap& query) override;
    [[nodiscard]] OSStatus generatePair(const QVariantMap& parameters, KeyRef* publicKey,
                                        KeyRef* privateKey) override;
};

} // namespace signet
