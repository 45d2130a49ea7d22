#pragma once

#include "platform/presence/UserPresence.h"

#include <deque>
#include <mutex>
#include <QStringList>

namespace signet {

// A presence authority for tests: answers from a script, then with a default answer, and keeps
// every prompt it was shown.
class ScriptedUserPresence final : public UserPresence {
public:
    explicit ScriptedUserPresence(bool available = true,
                                  PresenceAnswer defaultAnswer = PresenceAnswer::Granted);

    [[nodiscard]] bool isAvailable() override;
    [[nodiscard]] BiometryType biometryType() override;
    [[nodiscard]] PresenceAnswer requestPresence(const QString& prompt) override;

    void setAvailable(bool available);
    void setDefaultAnswer(PresenceAnswer answer);
    void setBiometryType(BiometryType type);
    // The next requests get these answers, in order.
    void enqueue(PresenceAnswer answer);
    [[nodiscard]] QStringList prompts() const;
    void clearPrompts();

private:
    mutable std::mutex mutex_;
    bool available_;
    PresenceAnswer defaultAnswer_;
    BiometryType type_ = BiometryType::TouchID;
    std::deque<PresenceAnswer> script_;
    QStringList prompts_;
};

} // namespace signet
