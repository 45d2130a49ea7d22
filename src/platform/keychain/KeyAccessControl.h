#pragma once

#include <cstdint>
#include <QMetaType>
#include <QString>

namespace signet {

// Flags of a key's access control: what the holder must show before the key is used.
namespace AccessControlFlags {
inline constexpr std::uint64_t none = 0;
inline constexpr std::uint64_t userPresence = 1u << 0;
inline constexpr std::uint64_t biometryAny = 1u << 1;
inline constexpr std::uint64_t biometryCurrentSet = 1u << 3;
inline constexpr std::uint64_t devicePasscode = 1u << 4;
inline constexpr std::uint64_t orFlag = 1u << 14;
inline constexpr std::uint64_t andFlag = 1u << 15;
// The key may be used only inside the secure element that made it.
inline constexpr std::uint64_t privateKeyUsage = 1u << 30;
inline constexpr std::uint64_t applicationPassword = 1u << 31;
// Any flag that asks for the person at the device before each use.
inline constexpr std::uint64_t presenceChecks =
    userPresence | biometryAny | biometryCurrentSet | devicePasscode;
inline constexpr std::uint64_t known =
    presenceChecks | orFlag | andFlag | privateKeyUsage | applicationPassword;
} // namespace AccessControlFlags

// When an item may be read, and whether it stays on this device.
namespace KeyProtection {
inline const QString whenUnlocked = QStringLiteral("whenUnlocked");
inline const QString afterFirstUnlock = QStringLiteral("afterFirstUnlock");
inline const QString whenUnlockedThisDeviceOnly = QStringLiteral("whenUnlockedThisDeviceOnly");
inline const QString afterFirstUnlockThisDeviceOnly = QStringLiteral("afterFirstUnlockThisDeviceOnly");
inline const QString whenPasscodeSetThisDeviceOnly = QStringLiteral("whenPasscodeSetThisDeviceOnly");
[[nodiscard]] bool isKnown(const QString& protection);
} // namespace KeyProtection

// An access-control object: a protection and its flags.
struct KeyAccessControl {
    QString protection;
    std::uint64_t flags = AccessControlFlags::none;

    [[nodiscard]] bool requiresPresence() const { return (flags & AccessControlFlags::presenceChecks) != 0; }
    [[nodiscard]] QString description() const;

    friend bool operator==(const KeyAccessControl&, const KeyAccessControl&) = default;
};

} // namespace signet

Q_DECLARE_METATYPE(signet::KeyAccessControl)
