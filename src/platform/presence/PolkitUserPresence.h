#pragma once

#include "platform/presence/UserPresence.h"

#include <QString>

namespace signet {

// User presence through the polkit authority on the system bus: an interactive authorization
// check for our own action, which asks the person for their own credentials every time.
// Without an answering authority, or without the action installed, presence is unavailable.
class PolkitUserPresence final : public UserPresence {
public:
    static constexpr const char* defaultActionId = "com.brackenmoor.signet1.user-presence";

    // busAddress empty means the system bus; tests pass the address of a private bus.
    explicit PolkitUserPresence(QString actionId = QString::fromLatin1(defaultActionId),
                                QString busAddress = {});
    ~PolkitUserPresence() override;

    [[nodiscard]] bool isAvailable() override;
    [[nodiscard]] BiometryType biometryType() override;
    [[nodiscard]] PresenceAnswer requestPresence(const QString& prompt) override;

private:
    QString actionId_;
    QString busAddress_;
    QString connectionName_;
};

} // namespace signet
