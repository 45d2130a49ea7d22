/*
 * Shows the fraction completed of a progress tree's root as an animated bar and also prints each
 * reported fraction to standard output. setup() registers a fraction observer on rootProgress and
 * an observer for progressModelUpdatedNotification, then builds the bar and its background; the
 * destructor drops both observers. Each report passes through setProgress to animateBar, which
 * retargets one reused animation.
 */
#include "widgets/ProgressView.h"

#include "platform/runtime/Dispatch.h"
#include "shared/OperationQueue.h"
#include "uikit/Accessibility.h"
#include "uikit/VisualEffectView.h"

#include <charconv>
#include <cmath>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QTextStream>

namespace signet {

namespace {

// The bar's range is 0 to kBarSteps, so a fraction of 0.37 becomes value 3700.
constexpr int kBarSteps = 10000;
// Short enough that the bar keeps up with reports a few hundredths apart.
constexpr int kBarAnimationMs = 250;

// The fraction as the shortest text that reads back the same, with ".0" on whole numbers.
QString fractionText(double fraction) {
    char buffer[64];
    // With no format given, to_chars writes the shortest form that reads back to the same double,
    // in fixed or scientific notation, which is why 'e' is checked below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fraction);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // 1.0 is written as "1" and gains the suffix to become "1.0", while infinities and NaN get no
    // suffix.
    if (std::isfinite(fraction) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

ProgressView::ProgressView(QWidget* parent)
    : ZyFormView(parent) {}

ProgressView::~ProgressView() {
    // The model observation is stopped first, and the fraction observer is removed only if setup
    // registered one.
    modelObservation_.reset();
    if (rootProgress && fractionObserver_)
        rootProgress->removeFractionCompletedObserver(*fractionObserver_);
}

void ProgressView::setup() {
    Q_ASSERT(rootProgress);
    if (!rootProgress)
        qFatal("The progress view needs the root of the work's progress tree");
    // Guards both callbacks, so a report arriving after the view is deleted does nothing.
    QPointer<ProgressView> self(this);
    fractionObserver_ = rootProgress->addFractionCompletedObserver(
        mainOperationQueue(), [self](std::int64_t, std::int64_t, double fraction) {
            if (self)
                self->setProgress(fraction);
        });
    makeProgressBar();
    if (Accessibility::isReduceTransparencyEnabled()) {
        setAutoFillBackground(true);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
    } else {
        setAutoFillBackground(false);
        blurView_ = new VisualEffectView(this);
        blurView_->setObjectName(QStringLiteral("progressBlurView"));
        blurView_->setGeometry(rect());
        // Lowered beneath the bar that makeProgressBar already laid out.
        blurView_->lower();
        blurView_->show();
    }
    modelObservation_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(progressModelUpdatedNotification), [self](const Notification&) {
            if (self)
                self->updateViewfromViewModel();
        });
    // Applies the model once now instead of waiting for the first notification.
    updateViewfromViewModel();
}

void ProgressView::resizeEvent(QResizeEvent* event) {
    ZyFormView::resizeEvent(event);
    if (blurView_)
        blurView_->setGeometry(rect());
}

void ProgressView::makeProgressBar() {
    progressView_ = new QProgressBar;
    progressView_->setObjectName(QStringLiteral("progressView"));
    progressView_->setRange(0, kBarSteps);
    progressView_->setValue(0);
    progressView_->setTextVisible(false);
    progressView_->setMinimumWidth(240);
    layoutForm({progressView_.data()});
}

void ProgressView::setProgress(double fraction) {
    if (progressView_) {
        // NaN and infinities put the bar at 0, and out-of-range values stop at the ends, so 1.2
        // gives 10000; the printed line below still shows the raw fraction.
        const double clamped = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
        animateBar(static_cast<int>(std::lround(clamped * kBarSteps)));
    }
    QTextStream(stdout) << fractionText(fraction) << Qt::endl;
}

// A new report takes the bar on from where it stands now.
void ProgressView::animateBar(int value) {
    if (!barAnimation_) {
        barAnimation_ = new QPropertyAnimation(progressView_.data(), "value", progressView_.data());
        barAnimation_->setDuration(kBarAnimationMs);
        barAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    }
    // stop() leaves the bar where the previous animation reached, and that value becomes the new
    // start.
    barAnimation_->stop();
    barAnimation_->setStartValue(progressView_->value());
    barAnimation_->setEndValue(value);
    barAnimation_->start();
}

void ProgressView::updateViewfromViewModel() {
    DispatchQueue::main().async([] {});
}

} // namespace signet
