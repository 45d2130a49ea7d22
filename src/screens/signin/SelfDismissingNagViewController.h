#pragma once

#include "widgets/ZySQRLBaseViewController.h"

#include <chrono>
#include <optional>
#include <QPointer>

class QTimer;

namespace signet {

class ZyProgressView;
class ZySQRLBaseUILabel;

// The rescue-code reminder: a full-screen text over a ring that empties while it counts down
// imposedDelay seconds from its appearance; at the end it dismisses itself, so it never keeps
// the user from the login behind it.
class SelfDismissingNagViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    SelfDismissingNagViewController();
    ~SelfDismissingNagViewController() override;

    [[nodiscard]] std::optional<int> imposedDelay() const { return imposedDelay_; }
    // Seconds; set by the presenter before the screen appears.
    void setImposedDelay(std::optional<int> seconds) { imposedDelay_ = seconds; }
    [[nodiscard]] std::optional<Clock::time_point> startedTime() const { return startedTime_; }
    [[nodiscard]] std::optional<Clock::time_point> deadline() const { return deadline_; }
    // The part of the countdown still to run, 1 at the start and 0 at the end.
    [[nodiscard]] double remaining() const { return remaining_; }

    // The countdown's tick: shows what remains on the ring and dismisses the screen at the end.
    void fireTimer();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void startCountdown();

    std::optional<int> imposedDelay_;
    std::optional<Clock::time_point> startedTime_;
    std::optional<Clock::time_point> deadline_;
    double remaining_ = 1;
    bool dismissing_ = false;
    QPointer<QTimer> timer_;
    QPointer<ZySQRLBaseUILabel> nagMessage_;
    QPointer<ZyProgressView> progressIndicator_;
};

} // namespace signet
