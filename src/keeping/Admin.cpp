/*
 * Changes an identity's password. A key stretched from the old password, for the block's stored
 * iteration count, opens the password block. The same keys are then resealed under a key stretched
 * for the block's verify time over a fresh random salt. Every failure throws a ChangePasswordError
 * whose code maps to a fixed message. The input identity is never modified: the work is done on a
 * copy, and the result is a new identity with a fresh uuid.
 */
#include "keeping/Admin.h"

#include "identity/HexStringError.h"
#include "identity/SecureBytes.h"

#include <limits>
#include <sodium.h>

namespace signet {

namespace {

const char* describe(Admin::ChangePasswordError::Code code) {
    using Code = Admin::ChangePasswordError::Code;
    switch (code) {
    case Code::Type1RecordMissing:
        return "the identity has no password block";
    case Code::Type2RecordMissing:
        return "the identity has no rescue-code block";
    case Code::PasswordExpansion:
        return "the password could not be stretched";
    case Code::Failed:
        return "the new password block could not be sealed";
    case Code::NoSalt:
        return "no new salt could be made";
    case Code::IncorrectOldPassword:
        return "the current password is not correct";
    case Code::InvalidOptions:
        return "a setting does not fit the password block";
    }
    // Reached only for a code value outside the enumeration, e.g. one made by a cast.
    return "the password change failed";
}

// Range check for the block's byte and 16-bit fields; e.g. 256 fails against 0xFF, and any
// negative value fails.
bool fits(int value, int maximum) {
    return value >= 0 && value <= maximum;
}

} // namespace

Admin::ChangePasswordError::ChangePasswordError(Code code)
    : std::runtime_error(describe(code))
    , code_(code) {}

S4Identity Admin::changePassword(const S4Identity& identity, const QString& oldPassword,
                                 const QString& newPassword, const std::optional<Options>& options,
                                 const EnScrypt::Clock& clock) {
    using Code = ChangePasswordError::Code;
    if (!identity.type1Record) {
        throw ChangePasswordError(Code::Type1RecordMissing);
    }
    if (!identity.type2Record) {
        throw ChangePasswordError(Code::Type2RecordMissing);
    }
    // Checked before any stretching, so a value the block cannot hold costs nothing.
    if (options && (!fits(options->passwordVerifyTime, 0xFF) || !fits(options->hintLength, 0xFF) ||
                    !fits(options->optionFlags, 0xFFFF))) {
        throw ChangePasswordError(Code::InvalidOptions);
    }
    S4Type1Record copy = *identity.type1Record;
    // The stored count is cast to int for the stretching, so zero or a count above the int range
    // is refused rather than truncated.
    if (copy.scryptIterationCount < 1 || copy.scryptIterationCount > std::numeric_limits<int>::max()) {
        throw ChangePasswordError(Code::PasswordExpansion);
    }
    const std::optional<SecureBytes> oldKey = EnScrypt::forIterations(
        static_cast<int>(copy.scryptIterationCount), SecureBytes::fromUtf8(oldPassword),
        copy.scryptRandomSalt.bytes(), EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP);
    if (!oldKey) {
        throw ChangePasswordError(Code::PasswordExpansion);
    }
    // An empty new password keeps the old one, so a call can change only the options.
    const QString& chosenPassword = newPassword.isEmpty() ? oldPassword : newPassword;
    // A wrong old password shows up here as a failed decryption, not as a failed stretching.
    if (!copy.decryptInPlace(*oldKey)) {
        throw ChangePasswordError(Code::IncorrectOldPassword);
    }
    // From here the copy holds the plain keys; its key fields wipe themselves when it goes.
    if (options) {
        copy.passwordVerifyTime = options->passwordVerifyTime;
        copy.hintLength = options->hintLength;
        copy.optionFlags = options->optionFlags;
    }
    // The salt is sized as an auth tag because the block stores it in that type; the same bytes
    // are then passed directly as the new stretching's salt.
    SecureBytes salt(static_cast<std::size_t>(AESGCMAuthTag::byteCount));
    randombytes_buf(salt.data(), salt.size());
    try {
        copy.scryptRandomSalt = AESGCMAuthTag(salt.view());
    } catch (const HexStringError&) {
        throw ChangePasswordError(Code::NoSalt);
    }
    // A damaged block's verify time could otherwise stretch without end.
    if (copy.passwordVerifyTime < 1 || copy.passwordVerifyTime > 0xFF) {
        throw ChangePasswordError(Code::PasswordExpansion);
    }
    std::optional<EnScrypt::TimedKey> newKey = EnScrypt::forSeconds(
        static_cast<int>(copy.passwordVerifyTime), SecureBytes::fromUtf8(chosenPassword), salt,
        EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP, nullptr, clock);
    if (!newKey) {
        throw ChangePasswordError(Code::PasswordExpansion);
    }
    // The new iteration count is written before seal, so the sealed block records the count its
    // new key needs.
    copy.scryptIterationCount = newKey->iterations;
    if (!copy.seal(newKey->key)) {
        throw ChangePasswordError(Code::Failed);
    }
    S4Identity changed;
    changed.uuid = S4Identity::newUuid();
    changed.type1Record = std::move(copy);
    // The rescue-code and previous-identities blocks are copied unchanged; only the password block
    // is new.
    changed.type2Record = identity.type2Record;
    changed.type3Record = identity.type3Record;
    return changed;
}

} // namespace signet
