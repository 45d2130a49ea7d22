#pragma once

#include "platform/keychain/KeyStatus.h"
#include "platform/keychain/PlatformError.h"

#include <exception>
#include <optional>
#include <QByteArray>
#include <QString>

namespace signet::EllipticCurveKeyPair {

enum class ErrorCode { underlying, inconcistency, authentication };

// The key-pair component's only error: a host-service error with our message, a setup that does
// not add up, or a refused or failed authentication.
class Error : public std::exception {
public:
    [[nodiscard]] static Error underlying(QString message, PlatformError error);
    [[nodiscard]] static Error inconcistency(QString message);
    [[nodiscard]] static Error authentication(PlatformError error);

    // A failed keychain or key call: the status, with the message as its description.
    [[nodiscard]] static Error status(QString message, OSStatus status);
    // A key operation's reported error: authentication when the check of the person failed,
    // else the error under our message; none reported is an inconsistency.
    [[nodiscard]] static Error reported(QString message, const std::optional<PlatformError>& error);

    [[nodiscard]] ErrorCode code() const noexcept { return code_; }
    [[nodiscard]] const QString& message() const { return message_; }
    // The host error of underlying and authentication.
    [[nodiscard]] const std::optional<PlatformError>& error() const { return error_; }
    [[nodiscard]] QString errorDescription() const;
    [[nodiscard]] const char* what() const noexcept override { return what_.constData(); }

private:
    Error(ErrorCode code, QString message, std::optional<PlatformError> error);

    ErrorCode code_;
    QString message_;
    std::optional<PlatformError> error_;
    QByteArray what_;
};

} // namespace signet::EllipticCurveKeyPair
