/*
 * Wraps a UserPresence authority as a shareable authentication context. It reports whether a
 * policy can be evaluated and turns the authority's blocking answer into an optional
 * PlatformError, where nothing means the person confirmed. The authority is resolved on first use,
 * so a context made without one takes the process-wide authority as it stands then.
 */
#include "platform/presence/AuthenticationContext.h"

#include "platform/presence/UserPresence.h"

namespace signet {

namespace {

// Every error is in the authentication domain and carries its readable text under
// PlatformError::kDescriptionKey.
PlatformError authenticationError(qint64 code, const QString& description) {
    return PlatformError(PlatformError::kAuthenticationDomain, code,
                         {{PlatformError::kDescriptionKey, description}});
}

} // namespace

AuthenticationContext::AuthenticationContext(std::shared_ptr<UserPresence> presence)
    : presence_(std::move(presence)) {}

std::shared_ptr<AuthenticationContext> AuthenticationContext::make(std::shared_ptr<UserPresence> presence) {
    return std::make_shared<AuthenticationContext>(std::move(presence));
}

// Once resolved, the authority is kept, so a later change to the process-wide one does not reach
// this context.
UserPresence& AuthenticationContext::presence() {
    if (!presence_) {
        presence_ = UserPresence::shared();
    }
    return *presence_;
}

bool AuthenticationContext::canEvaluatePolicy(AuthenticationPolicy policy,
                                              std::optional<PlatformError>* error) {
    const bool available = presence().isAvailable();
    const bool biometric = available && presence().biometryType() != BiometryType::None;
    // Example: an available authority that reports BiometryType::None passes
    // DeviceOwnerAuthentication but fails the biometrics policy with kBiometryNotAvailable.
    const bool can = policy == AuthenticationPolicy::DeviceOwnerAuthentication ? available : biometric;
    if (error) {
        if (can) {
            // Cleared on success, so a caller that reuses the slot never sees an earlier failure.
            error->reset();
        } else if (!available) {
            *error = authenticationError(kPasscodeNotSet,
                                         QStringLiteral("No way to confirm the user is available."));
        } else {
            *error = authenticationError(kBiometryNotAvailable, QStringLiteral("Biometry is not available."));
        }
    }
    return can;
}

std::optional<PlatformError> AuthenticationContext::evaluateUserPresence(const QString& reason) {
    switch (presence().requestPresence(reason)) {
    case PresenceAnswer::Granted:
        return std::nullopt;
    case PresenceAnswer::Refused:
        return authenticationError(kAuthenticationFailed, QStringLiteral("The user could not be confirmed."));
    case PresenceAnswer::Cancelled:
        return authenticationError(kUserCancel, QStringLiteral("Canceled by user."));
    // Unavailable, like any value outside the listed cases, ends up as kPasscodeNotSet below.
    case PresenceAnswer::Unavailable:
        break;
    }
    return authenticationError(kPasscodeNotSet, QStringLiteral("No way to confirm the user is available."));
}

} // namespace signet
