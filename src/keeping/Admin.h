#pragma once

#include "identity/EnScrypt.h"
#include "identity/S4Identity.h"

#include <optional>
#include <QString>
#include <stdexcept>

namespace signet {

// The change of an identity's password and of the settings kept in its password block.
struct Admin {
    class ChangePasswordError : public std::runtime_error {
    public:
        enum class Code {
            Type1RecordMissing,
            Type2RecordMissing,
            PasswordExpansion,
            Failed,
            NoSalt,
            IncorrectOldPassword,
            // A setting does not fit its field of the password block.
            InvalidOptions,
        };
        explicit ChangePasswordError(Code code);
        [[nodiscard]] Code code() const noexcept { return code_; }
        friend bool operator==(const ChangePasswordError& a, const ChangePasswordError& b) {
            return a.code_ == b.code_;
        }

    private:
        Code code_;
    };

    struct Options {
        int passwordVerifyTime = 0;
        int hintLength = 0;
        int optionFlags = 0;
    };

    // A new identity (fresh uuid) whose password block holds the same keys sealed under the new
    // password (the old one when the new is empty), stretched for the block's verify time over
    // a fresh salt; the rescue-code and previous-identities blocks are carried over. Takes two
    // key stretchings: run it off the main thread. Throws ChangePasswordError.
    [[nodiscard]] static S4Identity changePassword(const S4Identity& identity, const QString& oldPassword,
                                                   const QString& newPassword,
                                                   const std::optional<Options>& options = std::nullopt,
                                                   const EnScrypt::Clock& clock = {});
};

} // namespace signet
