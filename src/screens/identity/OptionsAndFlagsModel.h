#pragma once

#include "identity/S4Identity.h"
#include "identity/S4IDFlags.h"

#include <cstdint>
#include <optional>
#include <QString>

namespace signet {

// What the options screen shows and edits: the password block's settings of the default identity,
// four of its option bits mirrored as Bools, and the screen's texts.
struct OptionsAndFlagsModel {
    static inline constexpr std::uint16_t sqrlOnlyBit = 0x004;
    static inline constexpr std::uint16_t hardLockBit = 0x008;
    static inline constexpr std::uint16_t mitmWarnBit = 0x010;
    static inline constexpr std::uint16_t nonCPSWarnBit = 0x100;

    int hintLength = 4;
    int passwordVerify = 5;
    bool sqrlonly = false;
    bool hardlock = false;
    bool mitmWarn = true;
    bool nonCPSwarn = true;
    S4IDFlags options{S4IDFlags::emptyRawValue};
    // Set by the first change made on the screen; never cleared while the screen lives.
    bool modified = false;

    QString hintLengthLabel;
    QString verifyTimeLabel;
    QString sqrlOnlyLabel;
    QString hardLockLabel;
    QString mitmWarnLabel;
    QString noCPSWarnLabel;
    QString currentPasswordLabel;
    QString newPasswordLabel;
    QString repeatNewPasswordLabel;
    QString saveButtonText;
    QString cancelButtonText;

    // The initial values, then those of the shared client's default identity.
    OptionsAndFlagsModel();

    // Takes the settings and option bits of the identity's password block; without an identity or
    // a password block nothing changes. modified and the texts are never touched.
    void load(const std::optional<S4Identity>& identity);
    void loadFromDefaultIdentity();

    // Sets or clears one of the four mirrored bits, in options and in its Bool.
    void setOption(std::uint16_t bit, bool on);
};

} // namespace signet
