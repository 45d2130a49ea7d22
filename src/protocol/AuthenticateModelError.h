#pragma once

#include <QString>
#include <stdexcept>

namespace signet {

// Why the transaction engine ended a login.
class AuthenticateModelError : public std::runtime_error {
public:
    enum class Code {
        StaleNut,
        MaxRetries,
        NotAssociated,
        OperationOverrun,
        NoDefaultIdentity,
        SupersededIdentity,
        ClientAndBrowserIPMissmatch,
        FallenThruResponseHandler,
        // A login with a waiting browser whose success address is no web address.
        UnusableSuccessURL,
        UnKnown,
    };

    explicit AuthenticateModelError(Code code);
    [[nodiscard]] Code code() const { return code_; }
    // "IPAddressMismatchWarning" for an IP mismatch, its own text for an unusable success
    // address; the unwritten-description text otherwise.
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] static QString caseName(Code code);

    friend bool operator==(const AuthenticateModelError& a, const AuthenticateModelError& b) {
        return a.code_ == b.code_;
    }

private:
    Code code_;
};

} // namespace signet
