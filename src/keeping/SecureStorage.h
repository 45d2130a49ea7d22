#pragma once

#include "identity/HexStringValue.h"
#include "identity/SQRLKey.h"

#include <optional>
#include <stdexcept>

namespace signet {

// The key service's record: the developed password of the default identity, held in memory
// after an unlock and absent otherwise. Every key is derived again from it on each call, from the
// shared client's default identity, and never kept; no call repeats the password stretching.
struct SecureStorage {
    class SecureStoreError : public std::runtime_error {
    public:
        enum class Code {
            CannotDeriveIMK,
            CannotDerivePIMK,
            CannnotDeriveIDK,
            CannotDeriveILK,
            CannotDeriveURSK,
        };
        explicit SecureStoreError(Code code);
        [[nodiscard]] Code code() const { return code_; }
        friend bool operator==(const SecureStoreError& a, const SecureStoreError& b) {
            return a.code_ == b.code_;
        }

    private:
        Code code_;
    };

    std::optional<ed25519key> developedPassword;

    // Opens the shared client's biometric-protected record (the user is asked to authenticate)
    // and holds its developed password; absent when the record cannot be opened. Without a
    // record the developed password is left as it is.
    void unlockBiometricDevelopedPassword();

    [[nodiscard]] std::optional<SQRLKey> identityMasterKey() const;
    [[nodiscard]] std::optional<SQRLKey> identityLockKey() const;
    // Previous identity number n, 1 being the first key of the previous-identities block.
    [[nodiscard]] std::optional<SQRLKey> previousIdentityUnlockKey(int n) const;
    // EnHash (16 iterations) of the previous identity unlock key: that identity's master key.
    [[nodiscard]] std::optional<SQRLKey> previousIdentityMasterKey(int n) const;
};

} // namespace signet
