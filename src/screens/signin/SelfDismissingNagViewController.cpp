/*
 * Shows the rescue-code reminder and dismisses it after a countdown. viewDidLoad builds the
 * message and the ring. The first viewDidAppear starts the countdown from the imposedDelay set by
 * the presenter, and a parented timer calls fireTimer every tick until the remaining share reaches
 * zero. viewWillDisappear stops the timer. dismissing_ makes sure dismiss is called only once.
 */
#include "screens/signin/SelfDismissingNagViewController.h"

#include "platform/runtime/Logger.h"
#include "shared/LocalizedTexts.h"
#include "uikit/StackView.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"
#include "widgets/ZyProgressView.h"
#include "widgets/ZySQRLBaseUILabel.h"

#include <QTimer>
#include <QVBoxLayout>

namespace signet {

namespace {

using namespace std::chrono_literals;

// Twenty ring updates a second, frequent enough for the ring to drain smoothly.
constexpr auto tick = 50ms;

const Logger& nagLog() {
    static const Logger logger("SelfDismissingNag");
    return logger;
}

} // namespace

SelfDismissingNagViewController::SelfDismissingNagViewController() = default;

SelfDismissingNagViewController::~SelfDismissingNagViewController() = default;

void SelfDismissingNagViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
    auto* ring = new ZyProgressView;
    ring->setObjectName(QStringLiteral("progressIndicator"));
    ring->setFixedSize(220, 220);
    ring->setCircleBackgroundColor(themePrimaryColor());
    ring->setCircleColor(themeAccentColor());
    ring->setTrackColor(themeControlColor());
    ring->setPulsingColor(themeTextColor());
    ring->setPercentageLabelText(QString());
    ring->setActionLabelText(QString());
    progressIndicator_ = ring;

    auto* message = new ZySQRLBaseUILabel;
    message->setObjectName(QStringLiteral("nagMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setNumberOfLines(0);
    message->setFont(fontWithSize(themeFont(), 22));
    message->setText(Texts::RescueCodeNag());
    nagMessage_ = message;

    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(40, 40, 40, 40);
    layout->addStretch(1);
    layout->addWidget(stackView());
    layout->addStretch(1);
    stackView()->setAlignment(StackAlignment::Center);
    stackView()->addArrangedSubview(message);
    stackView()->addArrangedSubview(ring);
}

void SelfDismissingNagViewController::viewDidAppear(bool animated) {
    ZySQRLBaseViewController::viewDidAppear(animated);
    if (!startedTime_)
        startCountdown();
}

void SelfDismissingNagViewController::viewWillDisappear(bool animated) {
    ZySQRLBaseViewController::viewWillDisappear(animated);
    if (timer_)
        timer_->stop();
}

void SelfDismissingNagViewController::startCountdown() {
    // A missing or negative delay counts as 0 s. That makes total 0, so the first fireTimer sets
    // remaining to 0 and dismisses the screen at once.
    const int seconds = std::max(0, imposedDelay_.value_or(0));
    startedTime_ = Clock::now();
    deadline_ = *startedTime_ + std::chrono::seconds(seconds);
    // The ring shows one task, whose progress is set by fireTimer. This needs viewDidLoad to have
    // built the ring already.
    progressIndicator_->setTotalTasks(1);
    auto* timer = new QTimer(this);
    timer->setInterval(tick);
    connect(timer, &QTimer::timeout, this, [this] { fireTimer(); });
    timer_ = timer;
    timer->start();
    // Called once right away, so the ring is full before the first tick arrives.
    fireTimer();
}

void SelfDismissingNagViewController::fireTimer() {
    // Ticks that come before the countdown starts, or after the dismissal has begun, are ignored.
    if (!startedTime_ || !deadline_ || dismissing_)
        return;
    const auto total = std::chrono::duration<double>(*deadline_ - *startedTime_).count();
    const auto elapsed = std::chrono::duration<double>(Clock::now() - *startedTime_).count();
    // The ring shows the share still to run. For example, with a 5 s delay and 2 s elapsed,
    // remaining is 1 − 2/5 = 0.6.
    remaining_ = total > 0 ? 1.0 - elapsed / total : 0.0;
    progressIndicator_->setProgress(static_cast<float>(std::max(0.0, remaining_)));
    progressIndicator_->update();
    nagLog().debug(QString::number(remaining_));
    if (remaining_ > 0)
        return;
    // Set before dismiss is called, so a tick queued meanwhile cannot dismiss the screen a second
    // time.
    dismissing_ = true;
    if (timer_)
        timer_->stop();
    dismiss(true);
}

} // namespace signet
