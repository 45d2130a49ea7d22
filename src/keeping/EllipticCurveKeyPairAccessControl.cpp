/*
 * Turns a key's protection and flags into a platform access-control object. It refuses the one
 * flag set the keychain is known to reject and turns a failed creation into Error.
 */
#include "keeping/EllipticCurveKeyPairAccessControl.h"

#include "keeping/EllipticCurveKeyPairError.h"
#include "platform/keychain/KeyServices.h"

namespace signet::EllipticCurveKeyPair {

AccessControl::AccessControl(QString protection, std::uint64_t flags)
    : protection(std::move(protection))
    , flags(flags) {}

KeyAccessControl AccessControl::makeSecAccessControl() const {
    // Only privateKeyUsage on its own is refused; combined with other flags it is passed on to the
    // service.
    if (flags == AccessControlFlags::privateKeyUsage) {
        throw Error::inconcistency(QStringLiteral(
            "Couldn't create access control flag. Keychain chokes if you try to create access control "
            "with only [.privateKeyUsage] on devices older than iOS 11 and macOS 10.13.x"));
    }
    std::optional<PlatformError> error;
    auto control = KeyServices::shared()->createAccessControl(protection, flags, &error);
    if (!control) {
        throw Error::reported(
            QStringLiteral("Tried creating access control object with flags %1 and protection %2")
                .arg(QStringLiteral("0x%1").arg(static_cast<qulonglong>(flags), 0, 16), protection),
            error);
    }
    return *control;
}

} // namespace signet::EllipticCurveKeyPair
