/*
 * Serves presence answers from a FIFO script and falls back to a settable default. Every member
 * takes one mutex, so a test can script and inspect from another thread.
 */
#include "platform/presence/ScriptedUserPresence.h"

namespace signet {

ScriptedUserPresence::ScriptedUserPresence(bool available, PresenceAnswer defaultAnswer)
    : available_(available)
    , defaultAnswer_(defaultAnswer) {}

bool ScriptedUserPresence::isAvailable() {
    std::lock_guard lock(mutex_);
    return available_;
}

BiometryType ScriptedUserPresence::biometryType() {
    std::lock_guard lock(mutex_);
    // While unavailable it reports None, whatever type was set.
    return available_ ? type_ : BiometryType::None;
}

PresenceAnswer ScriptedUserPresence::requestPresence(const QString& prompt) {
    std::lock_guard lock(mutex_);
    // Recorded before the availability check, so prompts shown while unavailable are kept too.
    prompts_.append(prompt);
    if (!available_) {
        // The script is not consumed while unavailable; queued answers wait until availability
        // returns.
        return PresenceAnswer::Unavailable;
    }
    if (script_.empty()) {
        return defaultAnswer_;
    }
    const PresenceAnswer answer = script_.front();
    script_.pop_front();
    return answer;
}

void ScriptedUserPresence::setAvailable(bool available) {
    std::lock_guard lock(mutex_);
    available_ = available;
}

void ScriptedUserPresence::setDefaultAnswer(PresenceAnswer answer) {
    std::lock_guard lock(mutex_);
    defaultAnswer_ = answer;
}

void ScriptedUserPresence::setBiometryType(BiometryType type) {
    std::lock_guard lock(mutex_);
    type_ = type;
}

void ScriptedUserPresence::enqueue(PresenceAnswer answer) {
    std::lock_guard lock(mutex_);
    script_.push_back(answer);
}

QStringList ScriptedUserPresence::prompts() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock.
    return prompts_;
}

void ScriptedUserPresence::clearPrompts() {
    std::lock_guard lock(mutex_);
    prompts_.clear();
}

} // namespace signet
