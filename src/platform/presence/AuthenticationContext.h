#pragma once

#include "platform/keychain/PlatformError.h"

#include <memory>
#include <optional>
#include <QMetaType>
#include <QString>

namespace signet {

class UserPresence;

enum class AuthenticationPolicy { DeviceOwnerAuthenticationWithBiometrics, DeviceOwnerAuthentication };

// The context in which protected keys are used: it asks the person at the device to confirm
// their presence. Contexts are told apart by identity, so they are shared, never copied.
class AuthenticationContext {
public:
    // Codes of the authentication errors, in PlatformError::kAuthenticationDomain.
    static constexpr qint64 kAuthenticationFailed = -1;
    static constexpr qint64 kUserCancel = -2;
    static constexpr qint64 kPasscodeNotSet = -5;
    static constexpr qint64 kBiometryNotAvailable = -6;

    // An absent presence authority means the process-wide one.
    explicit AuthenticationContext(std::shared_ptr<UserPresence> presence = {});
    AuthenticationContext(const AuthenticationContext&) = delete;
    AuthenticationContext& operator=(const AuthenticationContext&) = delete;

    [[nodiscard]] static std::shared_ptr<AuthenticationContext>
    make(std::shared_ptr<UserPresence> presence = {});

    // Biometrics: an authority that checks a fingerprint or face; device owner: any authority.
    [[nodiscard]] bool canEvaluatePolicy(AuthenticationPolicy policy,
                                         std::optional<PlatformError>* error = nullptr);
    // Blocks until the person answers. Nothing when they confirmed, else the authentication error.
    [[nodiscard]] std::optional<PlatformError> evaluateUserPresence(const QString& reason);

    // There is no secure element on this platform: keys live in the keychain.
    [[nodiscard]] static constexpr bool secureEnclaveAvailable() { return false; }

private:
    [[nodiscard]] UserPresence& presence();

    std::shared_ptr<UserPresence> presence_;
};

using AuthenticationContextPtr = std::shared_ptr<AuthenticationContext>;

} // namespace signet

Q_DECLARE_METATYPE(signet::AuthenticationContextPtr)
