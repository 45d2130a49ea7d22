#pragma once

#include "platform/keychain/KeyAccessControl.h"

#include <cstdint>
#include <QString>

namespace signet::EllipticCurveKeyPair {

// The protection and access-control flags of one key of the pair.
class AccessControl {
public:
    AccessControl(QString protection, std::uint64_t flags);

    QString protection;
    std::uint64_t flags;

    // The access-control object for the two fields; throws Error.
    [[nodiscard]] KeyAccessControl makeSecAccessControl() const;
};

} // namespace signet::EllipticCurveKeyPair
