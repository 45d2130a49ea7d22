/*
 * Draws a circular progress ring with a percentage and a status text inside, fed by notifications
 * that may arrive on any thread. Counters and texts sit behind mutex_, and every widget change is
 * posted to the main thread through asyncOnMain. Drawing state lives in layers_, which exists only
 * after the first resize or show; before that, updates only set texts and pulsing does nothing.
 * Each notified fraction adds its difference from lastval_ to progress_, so one task's fractions
 * add up to one unit of totalTasks. A disc pulses behind the ring while progress is between zero
 * and the total.
 */
#include "widgets/ZyProgressView.h"

#include "identity/ProgressIndicator.h"
#include "uikit/ApplicationNotifications.h"
#include "uikit/MainThread.h"

#include <cmath>
#include <limits>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <QVariantAnimation>

namespace signet {

namespace {

// Stroke width of both the track and the progress arc, in pixels.
constexpr qreal kLineWidth = 20;
// Starting pixel size for label text; fittedFont only shrinks from it.
constexpr int kLargestLabelFont = 99;
// The focus ring: a gap outside the track's stroke, then a thin line.
constexpr qreal kFocusGap = 3;
constexpr qreal kFocusRingWidth = 2;

// Whole percent, cut toward zero; no undefined conversion for huge or non-finite values.
QString percentText(float fraction) {
    // Example: 0.456 becomes 45.6, is cut to 45 and shows "45%"; -0.019 shows "-1%". Infinities
    // pin to the int limits.
    const double percent = std::trunc(static_cast<double>(fraction) * 100.0);
    constexpr double top = std::numeric_limits<int>::max();
    const int whole = percent >= top    ? std::numeric_limits<int>::max()
                      : percent <= -top ? -std::numeric_limits<int>::max()
                                        : static_cast<int>(percent);
    return QString::number(whole) + QLatin1Char('%');
}

QLabel* makeLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

ZyProgressView::ZyProgressView(QWidget* parent)
    : ZyProgressView(QRect(), parent) {}

// The placeholder texts last only until layoutSubviews sets the stored texts.
ZyProgressView::ZyProgressView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , percentageLabel_(makeLabel(QStringLiteral("Start"), this))
    , actionLabel_(makeLabel(QStringLiteral("Long Running Task"), this)) {
    percentageLabel_->setObjectName(QStringLiteral("percentageLabel"));
    actionLabel_->setObjectName(QStringLiteral("actionLabel"));
    if (!frame.isNull())
        setGeometry(frame);
    // Not focusable until setTappable(true).
    setFocusPolicy(Qt::NoFocus);
    // A click on the texts is a click on the ring.
    percentageLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    actionLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setupNotificationObservers();
}

ZyProgressView::~ZyProgressView() {
    // Waits for a delivery in progress on another thread; none starts afterwards.
    progressSubscription_.reset();
    foregroundSubscription_.reset();
}

// Every accessor takes mutex_ because notification handlers write these fields from other threads.
int ZyProgressView::totalTasks() const {
    std::lock_guard lock(mutex_);
    return totalTasks_;
}

void ZyProgressView::setTotalTasks(int tasks) {
    std::lock_guard lock(mutex_);
    totalTasks_ = tasks;
}

QString ZyProgressView::PercentageLabelText() const {
    std::lock_guard lock(mutex_);
    return percentageLabelText_;
}

void ZyProgressView::setPercentageLabelText(const QString& text) {
    std::lock_guard lock(mutex_);
    percentageLabelText_ = text;
}

QString ZyProgressView::ActionLabelText() const {
    std::lock_guard lock(mutex_);
    return actionLabelText_;
}

void ZyProgressView::setActionLabelText(const QString& text) {
    std::lock_guard lock(mutex_);
    actionLabelText_ = text;
}

float ZyProgressView::lastval() const {
    std::lock_guard lock(mutex_);
    return lastval_;
}

void ZyProgressView::setLastval(float value) {
    std::lock_guard lock(mutex_);
    lastval_ = value;
}

float ZyProgressView::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

// The lock is released before updateProgress, which takes the same non-recursive mutex again;
// holding it here would deadlock.
void ZyProgressView::setProgress(float value) {
    {
        std::lock_guard lock(mutex_);
        progress_ = value;
    }
    updateProgress();
}

// Before layers_ exists, the colour is only stored; setupCircleLayers copies it in when it makes
// them.
void ZyProgressView::setTrackColor(const QColor& color) {
    trackColor_ = color;
    if (layers_) {
        layers_->trackStroke = color;
        update();
    }
}

void ZyProgressView::setCircleColor(const QColor& color) {
    circleColor_ = color;
    if (layers_) {
        layers_->ringStroke = color;
        update();
    }
}

void ZyProgressView::setupNotificationObservers() {
    foregroundSubscription_ = NotificationCenter::defaultCenter().addObserver(
        applicationWillEnterForegroundNotification, [this](const Notification&) { handleEnterForeground(); });
    subscribeToProgress();
}

void ZyProgressView::subscribeToProgress() {
    // Ends the old subscription before making the new one, so two are never registered at once.
    progressSubscription_.reset();
    progressSubscription_ = NotificationCenter::defaultCenter().addObserver(
        QLatin1String(precentProgressIndicatorName),
        [this](const Notification& notification) { handlePercentageNotifications(notification); });
}

void ZyProgressView::handleEnterForeground() {
    subscribeToProgress();
}

// The payload is a pair of optionals, and either half may be missing; other payload types are
// ignored.
void ZyProgressView::handlePercentageNotifications(const Notification& notification) {
    const auto* report = std::any_cast<ProgressIndicatorPayload>(&notification.object);
    if (!report)
        return;
    if (const std::optional<float>& fraction = report->first) {
        {
            std::lock_guard lock(mutex_);
            // Example: lastval_ 0.3 and a fraction of 0.5 add 0.2 and store 0.5; a later 1.0 adds
            // 0.5 and resets lastval_ to 0, so the whole task added 1.
            progress_ += *fraction - lastval_;
            // The next task's fractions count from 0 again.
            lastval_ = *fraction >= 1.0f ? 0.0f : *fraction;
        }
        updateProgress();
    }
    if (const std::optional<QString>& text = report->second) {
        setActionLabelText(*text);
        // Shown at once: most posters send texts alone, and a text kept for the next fraction
        // would leave the ring naming a step long finished.
        asyncOnMain(this, [this] { showActionText(); });
    }
}

void ZyProgressView::showActionText() {
    actionLabel_->setText(ActionLabelText());
    if (layers_) {
        placeLabels();
        update();
    }
}

// Both counters are read under one lock so they match. Example: progress 1.5 of 3 tasks gives a
// fraction of 0.5 and pulsing; progress 0 or 3 stops it; a total of 0 gives a fraction of 0.
void ZyProgressView::updateProgress() {
    float value = 0;
    int total = 0;
    {
        std::lock_guard lock(mutex_);
        value = progress_;
        total = totalTasks_;
    }
    if (value <= 0 || value >= static_cast<float>(total))
        stopPulsing();
    else
        startPulsing();
    float fraction = total > 0 ? value / static_cast<float>(total) : 0.0f;
    if (!std::isfinite(fraction))
        fraction = 0;
    asyncOnMain(this, [this, fraction] { updateLabels(fraction); });
}

void ZyProgressView::updateLabels(float fraction) {
    actionLabel_->setText(ActionLabelText());
    percentageLabel_->setText(percentText(fraction));
    if (layers_) {
        layers_->strokeEnd = fraction;
        // A longer text than the one laid out ("100%" after "0%") gets its font fitted again.
        placeLabels();
        update();
    }
}

// The check runs on the main thread, so repeated calls start at most one animation, scaling 1.0 to
// 1.2 over 800 ms. Without layers_ nothing starts, and a later call must start it.
void ZyProgressView::startPulsing() {
    asyncOnMain(this, [this] {
        if (!layers_ || pulse_)
            return;
        auto* animation = new QVariantAnimation(this);
        animation->setStartValue(1.0);
        animation->setEndValue(1.2);
        animation->setDuration(800);
        animation->setEasingCurve(QEasingCurve::OutQuad);
        connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& scale) {
            if (layers_) {
                layers_->pulseScale = scale.toReal();
                update();
            }
        });
        // Autoreverses for ever.
        connect(animation, &QVariantAnimation::finished, animation, [animation] {
            animation->setDirection(animation->direction() == QAbstractAnimation::Forward
                                        ? QAbstractAnimation::Backward
                                        : QAbstractAnimation::Forward);
            animation->start();
        });
        pulse_ = animation;
        animation->start();
    });
}

void ZyProgressView::stopPulsing() {
    asyncOnMain(this, [this] {
        if (!layers_ || !pulse_)
            return;
        // Deleting the animation stops it and nulls the QPointer pulse_, so startPulsing can make
        // a new one; the disc returns to the ring's size.
        delete pulse_.data();
        layers_->pulseScale = 1.0;
        update();
    });
}

void ZyProgressView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void ZyProgressView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    layoutSubviews();
}

void ZyProgressView::layoutSubviews() {
    // Runs first because placeLabels reads the centre and radius set here.
    setupCircleLayers();
    setupPercentageLabel();
    setupActionLabel();
    update();
}

void ZyProgressView::setupCircleLayers() {
    const QRectF bounds = rect();
    const QPointF centre = bounds.center();
    // Example: a 200 by 300 widget gives a radius of 80.
    const qreal r = 0.4 * std::min(bounds.width(), bounds.height());
    if (!layers_) {
        // Assigned, not emplaced: clang does not take a nested struct with member initializers as
        // default-constructible inside its enclosing class.
        layers_ = Layers{};
        layers_->trackStroke = trackColor_;
        layers_->ringStroke = circleColor_;
    }
    layers_->centre = centre;
    layers_->radius = r;
}

// Example: for a width of 100 and text 199 pixels wide at size 99, the advance is 200 and the size
// becomes 99 * 100 / 200, cut to 49. Sizes stay between 1 and 99, and a width of 0 or less keeps
// 99.
QFont ZyProgressView::fittedFont(const QLabel* label, const QString& text, qreal width) {
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(kLargestLabelFont);
    // A pixel of slack: the label draws with whole-pixel metrics.
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text) + 1;
    if (advance > width && width > 0)
        font.setPixelSize(std::max(1, static_cast<int>(kLargestLabelFont * width / advance)));
    return font;
}

void ZyProgressView::placeLabels() {
    // Side of the square inscribed in the ring: a radius of 80 gives about 113.
    const qreal side = 2 * layers_->radius / std::sqrt(2.0);
    const QString percentage = percentageLabel_->text();
    const QString action = actionLabel_->text();
    QFont percentageFont = fittedFont(percentageLabel_, percentage, side);
    const QFont actionFont = fittedFont(actionLabel_, action, side);
    const qreal actionHeight = action.isEmpty() ? 0 : QFontMetricsF(actionFont).height();
    qreal percentageHeight = percentage.isEmpty() ? 0 : QFontMetricsF(percentageFont).height();
    // Both lines share the inscribed square; the percentage gives way when they would not fit.
    if (percentageHeight + actionHeight > side && percentageHeight > 0) {
        // Example: side 113, action 20 and percentage 110 give 93 of room, so the percentage size
        // shrinks by 93/110. At least one pixel is kept even when the action fills the square.
        const qreal room = std::max(1.0, side - actionHeight);
        percentageFont.setPixelSize(
            std::max(1, static_cast<int>(percentageFont.pixelSize() * room / percentageHeight)));
        percentageHeight = QFontMetricsF(percentageFont).height();
    }
    // The percentage sits above the centre and the status text below it, touching but never overlapping.
    const QPointF c = layers_->centre;
    // The pair is centred on the ring's centre; flooring the origin and ceiling the heights keeps
    // whole pixels.
    const int top = qFloor(c.y() - (percentageHeight + actionHeight) / 2);
    const int left = qFloor(c.x() - side / 2);
    const int width = qFloor(side);
    const int upper = qCeil(percentageHeight);
    styleLabel(percentageLabel_, percentageFont, QRect(left, top, width, upper));
    styleLabel(actionLabel_, actionFont, QRect(left, top + upper, width, qCeil(actionHeight)));
}

void ZyProgressView::styleLabel(QLabel* label, const QFont& font, const QRect& frame) const {
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, labelTextColor_);
    label->setPalette(palette);
    label->setGeometry(frame);
    label->raise();
}

// Both setup methods refit both labels, because the two texts share the same square.
void ZyProgressView::setupPercentageLabel() {
    percentageLabel_->setText(PercentageLabelText());
    placeLabels();
}

void ZyProgressView::setupActionLabel() {
    actionLabel_->setText(ActionLabelText());
    placeLabels();
}

// A press in progress is dropped, so a release after the change never emits tapped.
void ZyProgressView::setTappable(bool tappable) {
    if (tappable_ == tappable)
        return;
    tappable_ = tappable;
    pressed_ = false;
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (tappable)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // A view that holds the focus keeps it, so keys typed while it shows work go nowhere else.
    update();
}

void ZyProgressView::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and every press while not tappable, pass to QWidget so the parent can handle
    // them.
    if (!tappable_ || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    event->accept();
}

void ZyProgressView::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a left press inside this view.
    if (!tappable_ || event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    event->accept();
    // Released outside, the press is taken back.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void ZyProgressView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool activates = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // The keypad modifier is ignored so keypad Enter works; any other modifier sends the key on.
    // An auto-repeat is accepted but emits nothing, so holding Space taps once.
    if (!tappable_ || !activates || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        Q_EMIT tapped();
}

// Paints, in order: the background, the pulsing disc (up to 1.2 r, so it shows outside the track),
// the track filled with the background colour over the disc's inside, the focus ring, then the
// progress arc.
void ZyProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), circleBackgroundColor_);
    if (!layers_)
        return;
    const QPointF c = layers_->centre;
    const qreal r = layers_->radius;
    painter.setPen(Qt::NoPen);
    painter.setBrush(pulsingColor_);
    painter.drawEllipse(c, r * layers_->pulseScale, r * layers_->pulseScale);

    painter.setPen(QPen(layers_->trackStroke, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(circleBackgroundColor_);
    painter.drawEllipse(c, r, r);

    if (tappable_ && hasFocus()) {
        // Example: r 80 gives 94, the centre of a 2-pixel line starting 3 pixels beyond the
        // track's outer edge at 90.
        const qreal ring = r + kLineWidth / 2 + kFocusGap + kFocusRingWidth / 2;
        painter.setPen(QPen(labelTextColor_, kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, ring, ring);
    }

    // Values outside 0 to 1 are clamped, and 0 draws no arc.
    const double end = std::clamp(layers_->strokeEnd, 0.0, 1.0);
    if (end <= 0)
        return;
    painter.setPen(QPen(layers_->ringStroke, kLineWidth, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // From the top, clockwise (Qt counts angles anticlockwise in sixteenths of a degree).
    painter.drawArc(box, 90 * 16, -static_cast<int>(std::lround(end * 360 * 16)));
}

} // namespace signet
