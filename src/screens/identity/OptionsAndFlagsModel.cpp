/*
 * Holds the localized labels for the options form and the option values of the default identity's
 * type-1 block. The constructor fills the labels and then loads from the default identity. load
 * copies the hint length, the verify time and the flags, and splits four flag bits into booleans.
 * setOption changes one bit and its matching boolean together, keeping the two in step.
 */
#include "screens/identity/OptionsAndFlagsModel.h"

#include "keeping/Client.h"
#include "shared/LocalizedTexts.h"

namespace signet {

OptionsAndFlagsModel::OptionsAndFlagsModel()
    : hintLengthLabel(Texts::LengthOfPasswordHint())
    , verifyTimeLabel(Texts::PasswordVerifyTime())
    , sqrlOnlyLabel(Texts::AskSitesToOnlyAcceptSQRL())
    , hardLockLabel(Texts::AskSitesToOnlyAcceptSQRLForRecovery())
    , mitmWarnLabel(Texts::WarnOnIPAddressMismatch())
    , noCPSWarnLabel(Texts::WarnIfSessionNotProvidedBySQRL())
    , currentPasswordLabel(Texts::CurrentPassword())
    , newPasswordLabel(Texts::NewPassword())
    , repeatNewPasswordLabel(Texts::RepeatNewPassword())
    , saveButtonText(Texts::OptionsSave())
    , cancelButtonText(Texts::OptionsCancel()) {
    loadFromDefaultIdentity();
}

void OptionsAndFlagsModel::load(const std::optional<S4Identity>& identity) {
    // With no identity or no type-1 block, every value keeps what it had, which is its default on
    // construction.
    if (!identity || !identity->type1Record)
        return;
    const S4Type1Record& block = *identity->type1Record;
    hintLength = static_cast<int>(block.hintLength);
    passwordVerify = static_cast<int>(block.passwordVerifyTime);
    // The flags are kept as 16 bits.
    options = S4IDFlags(static_cast<std::uint16_t>(block.optionFlags));
    const std::uint16_t raw = options.rawValue();
    // Each boolean mirrors one bit of the raw flags.
    sqrlonly = (raw & sqrlOnlyBit) != 0;
    hardlock = (raw & hardLockBit) != 0;
    mitmWarn = (raw & mitmWarnBit) != 0;
    nonCPSwarn = (raw & nonCPSWarnBit) != 0;
}

void OptionsAndFlagsModel::loadFromDefaultIdentity() {
    load(Client::shared().insecureStorage().defaultIdentity());
}

void OptionsAndFlagsModel::setOption(std::uint16_t bit, bool on) {
    const std::uint16_t raw = options.rawValue();
    // Example: raw 0x0005 with bit 0x0004 turned off gives 0x0001, and turned on leaves it 0x0005.
    options = S4IDFlags(static_cast<std::uint16_t>(on ? (raw | bit) : (raw & ~bit)));
    // A bit outside the four cases still changes the flags but sets no boolean, and stops debug
    // builds at the assertion.
    switch (bit) {
    case sqrlOnlyBit:
        sqrlonly = on;
        break;
    case hardLockBit:
        hardlock = on;
        break;
    case mitmWarnBit:
        mitmWarn = on;
        break;
    case nonCPSWarnBit:
        nonCPSwarn = on;
        break;
    default:
        Q_ASSERT(false);
    }
}

} // namespace signet
