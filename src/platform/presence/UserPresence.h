#pragma once

#include <memory>
#include <QString>

namespace signet {

enum class PresenceAnswer { Granted, Refused, Cancelled, Unavailable };

// The kind of check the device offers, by the raw values the biometrics screen knows.
enum class BiometryType : int { None = 0, TouchID = 1, FaceID = 2 };

// Asks the person at the device to confirm they are there (fingerprint or their own password)
// before a protected secret is released.
class UserPresence {
public:
    virtual ~UserPresence() = default;

    // True when a check can be made at all; nothing that needs one is stored otherwise.
    [[nodiscard]] virtual bool isAvailable() = 0;
    [[nodiscard]] virtual BiometryType biometryType() = 0;
    // Blocks until the person answers; prompt is the reason shown to them.
    [[nodiscard]] virtual PresenceAnswer requestPresence(const QString& prompt) = 0;

    // The process-wide authority, as registered in the container (polkit in the application).
    [[nodiscard]] static std::shared_ptr<UserPresence> shared();
};

} // namespace signet
