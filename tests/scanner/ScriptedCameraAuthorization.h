/*
 * Stands in for the camera permission in scanner tests. It reports a fixed status and answers each
 * access request on a worker thread with a fixed yes or no. It also counts requests and settings
 * openings so a test can check them.
 */
#pragma once

#include "scanner/CameraAuthorization.h"

#include <atomic>
#include <thread>

namespace ocelot::testing {

// A camera permission with a set status; a request is answered from another thread, as the
// system does, with the set answer.
class ScriptedCameraAuthorization final : public CameraAuthorization {
public:
    explicit ScriptedCameraAuthorization(CameraAuthorizationStatus status, bool grants = false,
                                         bool canOpenSettings = false)
        : status_(status)
        , grants_(grants)
        , canOpenSettings_(canOpenSettings) {}
    ~ScriptedCameraAuthorization() override {
        // A std::thread that is still joinable when destroyed ends the program, so the last answer
        // is waited for here.
        if (answering_.joinable())
            answering_.join();
    }

    CameraAuthorizationStatus status() const override { return status_; }
    void requestAccess(std::function<void(bool)> answer) override {
        ++requests;
        // Only one answering thread is kept. Assigning over a joinable thread ends the program, so
        // the previous one is joined before its handle is replaced.
        if (answering_.joinable())
            answering_.join();
        answering_ = std::thread([answer = std::move(answer), grants = grants_] { answer(grants); });
    }
    bool canOpenPrivacySettings() const override { return canOpenSettings_; }
    void openPrivacySettings() override { ++settingsOpened; }

    std::atomic<int> requests = 0;
    std::atomic<int> settingsOpened = 0;

private:
    CameraAuthorizationStatus status_;
    bool grants_;
    bool canOpenSettings_;
    std::thread answering_;
};

} // namespace ocelot::testing
