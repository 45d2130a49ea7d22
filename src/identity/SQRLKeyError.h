/*
 * Exception for SQRLKey failures, carrying a Code whose name is the what() text. message() returns
 * that text as a QString, and equality compares codes only.
 */
#pragma once

#include <QString>
#include <stdexcept>

namespace signet {

class SQRLKeyError : public std::runtime_error {
public:
    enum class Code {
        InvalidLength,
        CannotBuildSiteSpecificKeyPair,
        CannotDeriveSharedSecret,
        CannotDeriveURSK,
        ProblemWithSodiumSigning
    };

    explicit SQRLKeyError(Code code);

    [[nodiscard]] Code code() const { return code_; }
    [[nodiscard]] QString message() const { return QString::fromUtf8(what()); }
    friend bool operator==(const SQRLKeyError& a, const SQRLKeyError& b) { return a.code_ == b.code_; }

private:
    Code code_;
};

} // namespace signet
