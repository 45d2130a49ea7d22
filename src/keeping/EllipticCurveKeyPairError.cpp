/*
 * Builds the component's Error values. The factories pick the code, and reported sorts a platform
 * error into authentication, underlying or inconcistency.
 */
#include "keeping/EllipticCurveKeyPairError.h"

namespace signet::EllipticCurveKeyPair {

Error::Error(ErrorCode code, QString message, std::optional<PlatformError> error)
    : code_(code)
    , message_(std::move(message))
    , error_(std::move(error)) {
    // The description is rendered once into what_, so what() returns a pointer that stays valid as
    // long as the Error.
    what_ = errorDescription().toUtf8();
}

Error Error::underlying(QString message, PlatformError error) {
    return Error(ErrorCode::underlying, std::move(message), std::move(error));
}

Error Error::inconcistency(QString message) {
    return Error(ErrorCode::inconcistency, std::move(message), std::nullopt);
}

Error Error::authentication(PlatformError error) {
    return Error(ErrorCode::authentication, {}, std::move(error));
}

Error Error::status(QString message, OSStatus status) {
    // The status becomes a status-domain PlatformError whose description entry is the message.
    PlatformError error(PlatformError::kStatusDomain, status, {{PlatformError::kDescriptionKey, message}});
    return underlying(std::move(message), std::move(error));
}

Error Error::reported(QString message, const std::optional<PlatformError>& error) {
    if (!error) {
        // With no platform error, the message keeps its text and gains a trailing note.
        return inconcistency(message + QStringLiteral(" Unknown error occured."));
    }
    if (error->domain() == PlatformError::kAuthenticationDomain) {
        // An authentication-domain error drops our message, so only the platform error's
        // description is shown.
        return authentication(*error);
    }
    return underlying(std::move(message), PlatformError(error->domain(), error->code(), error->userInfo()));
}

QString Error::errorDescription() const {
    switch (code_) {
    case ErrorCode::underlying:
        return message_ + QLatin1Char(' ') + (error_ ? error_->localizedDescription() : QString());
    case ErrorCode::inconcistency:
        return QStringLiteral("Inconcistency in setup, configuration or keychain. ") + message_;
    case ErrorCode::authentication:
        return QStringLiteral("Authentication failed. ") +
               (error_ ? error_->localizedDescription() : QString());
    }
    return message_;
}

} // namespace signet::EllipticCurveKeyPair
