#pragma once

#include <memory>

namespace signet {

struct ProgressObserverRecord;

// Keeps one change observer of a PlatformProgress registered while it lives. Invalidating stops
// later calls; a call already running on another thread may still finish, so callbacks should hold
// what they touch weakly.
class ProgressObservation {
public:
    ProgressObservation() = default;
    ProgressObservation(ProgressObservation&&) noexcept = default;
    ProgressObservation& operator=(ProgressObservation&& other) noexcept;
    ProgressObservation(const ProgressObservation&) = delete;
    ProgressObservation& operator=(const ProgressObservation&) = delete;
    ~ProgressObservation();

    void invalidate();
    [[nodiscard]] bool isValid() const;

private:
    friend class PlatformProgress;
    explicit ProgressObservation(std::shared_ptr<ProgressObserverRecord> record)
        : record_(std::move(record)) {}
    std::shared_ptr<ProgressObserverRecord> record_;
};

} // namespace signet
