#pragma once

#include "identity/EnScrypt.h"
#include "platform/runtime/Resolver.h"
#include "platform/runtime/UserDefaults.h"
#include "screens/identity/KeyStretchingClock.h"
#include "screens/identity/PassType2RecordForward.h"
#include "support/JumpingClock.h"
#include "uikit/NavigationController.h"
#include "widgets/ZyCoordinator.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <QTemporaryDir>
#include <vector>

namespace signet::testing {

// A clock on which every reading is a minute after the one before, so that every timed
// stretching ends after its first iteration.
inline EnScrypt::Clock fastStretchingClock() {
    return jumpingClock(std::chrono::minutes(1));
}

// Makes the new-identity screens stretch with the fast clock while it lives. The clock goes into the
// process's container like every other service; afterwards an empty registration brings back the
// screens' own clock.
class FastStretching {
public:
    FastStretching() {
        Resolver::mainContainer().registerService<EnScrypt::Clock>([] { return fastStretchingClock(); },
                                                                   kKeyStretchingClockName);
    }
    ~FastStretching() {
        Resolver::mainContainer().registerService<EnScrypt::Clock>(
            [] { return std::optional<EnScrypt::Clock>(); }, kKeyStretchingClockName);
    }
    FastStretching(const FastStretching&) = delete;
    FastStretching& operator=(const FastStretching&) = delete;
};

// Standard user defaults in a fresh file of their own while it lives.
class TemporaryDefaults {
public:
    TemporaryDefaults() { UserDefaults::setStandardForTesting(std::make_unique<UserDefaults>(path())); }
    ~TemporaryDefaults() { UserDefaults::setStandardForTesting(nullptr); }
    TemporaryDefaults(const TemporaryDefaults&) = delete;
    TemporaryDefaults& operator=(const TemporaryDefaults&) = delete;
    [[nodiscard]] QString path() const { return dir_.filePath(QStringLiteral("defaults.ini")); }

private:
    QTemporaryDir dir_;
};

// Records what a screen of the road asks of its coordinator.
class RecordingCoordinator : public ZyCoordinator, public PassType2RecordForward {
public:
    std::vector<std::shared_ptr<ZyCoordinator>>& childCoordinators() override { return children; }
    void setChildCoordinators(std::vector<std::shared_ptr<ZyCoordinator>> c) override {
        children = std::move(c);
    }
    NavigationController* navigationController() const override { return navigation; }
    void setNavigationController(NavigationController* controller) override { navigation = controller; }
    void presentProgress(std::shared_ptr<TkProgress>) override { ++presented; }
    void dismissProgress() override { ++dismissed; }
    void forward(const S4Type2Record& type2Record, const RescueCode& rescueCode) override {
        forwarded.emplace_back(type2Record, rescueCode);
    }

    std::vector<std::shared_ptr<ZyCoordinator>> children;
    NavigationController* navigation = nullptr;
    int presented = 0;
    int dismissed = 0;
    std::vector<std::pair<S4Type2Record, RescueCode>> forwarded;
};

} // namespace signet::testing
