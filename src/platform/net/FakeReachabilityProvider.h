#pragma once

#include "platform/net/ReachabilityProvider.h"

#include <mutex>

namespace signet {

// A reachability provider for tests: the test sets the flags, makes readings or set-up fail, and
// emits changes, which are handed to the callback on the attached queue as the system would.
class FakeReachabilityProvider final : public ReachabilityProvider {
public:
    explicit FakeReachabilityProvider(std::uint32_t flags = 0);

    std::optional<std::uint32_t> flags() override;
    bool setCallback(Callback callback) override;
    bool setDispatchQueue(std::shared_ptr<DispatchQueue> queue) override;
    int lastError() const override;

    void setFlags(std::uint32_t flags);
    // Readings fail with error until setFlags() is called again.
    void failReadings(int error);
    void failSetCallback(int error);
    void failSetDispatchQueue(int error);
    // Stores flags and hands them to the callback on the attached queue, when both are set.
    void emitChange(std::uint32_t flags);

    [[nodiscard]] int readings() const;
    [[nodiscard]] bool hasCallback() const;
    [[nodiscard]] bool hasDispatchQueue() const;
    // The last queue ever attached, also after it was detached.
    [[nodiscard]] std::shared_ptr<DispatchQueue> lastDispatchQueue() const;

private:
    mutable std::mutex mutex_;
    std::uint32_t flags_;
    bool readingsFail_ = false;
    int readingError_ = 0;
    int callbackError_ = 0;
    int queueError_ = 0;
    int lastError_ = 0;
    int readings_ = 0;
    Callback callback_;
    std::shared_ptr<DispatchQueue> queue_;
    std::shared_ptr<DispatchQueue> lastQueue_;
};

} // namespace signet
