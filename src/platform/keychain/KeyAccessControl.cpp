/*
 * Checks protection names against the five known ones and renders an access control for logs.
 */
#include "platform/keychain/KeyAccessControl.h"

namespace signet {

bool KeyProtection::isKnown(const QString& protection) {
    return protection == whenUnlocked || protection == afterFirstUnlock ||
           protection == whenUnlockedThisDeviceOnly || protection == afterFirstUnlockThisDeviceOnly ||
           protection == whenPasscodeSetThisDeviceOnly;
}

// Flags print in lowercase hex: userPresence together with privateKeyUsage gives 0x40000001.
QString KeyAccessControl::description() const {
    return QStringLiteral("<AccessControl protection: %1; flags: 0x%2>")
        .arg(protection)
        .arg(static_cast<qulonglong>(flags), 0, 16);
}

} // namespace signet
