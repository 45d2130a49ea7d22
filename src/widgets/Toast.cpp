/*
 * Shows a short message box over a view controller's view, from any thread. The show entry points
 * post the work to the main thread, where showOnMain makes a ToastView as a child of the
 * controller's view, hides it behind an opacity effect and runs a fade-in, pause, fade-out
 * sequence, after which the box deletes itself. The durations are one process-wide value guarded
 * by a mutex, and each toast copies it once when it is made, so setTiming only affects later
 * toasts. The box repositions itself along the bottom of its parent whenever the parent resizes.
 */
#include "widgets/Toast.h"

#include "uikit/MainThread.h"
#include "uikit/SystemColor.h"
#include "uikit/ViewController.h"

#include <mutex>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace signet {

namespace {

// The box: 60 % black with round corners, as wide as the screen allows and as tall as its text,
// kept in place when the screen is resized.
class ToastView : public QWidget {
public:
    // The label is plain text, so markup in the message shows literally, and word wrap lets
    // heightForWidth report several lines. place() runs last because the height depends on the
    // text just set.
    ToastView(const QString& message, QWidget* screen)
        : QWidget(screen)
        , label_(new QLabel(this)) {
        setObjectName(QStringLiteral("ToastView"));
        label_->setObjectName(QStringLiteral("ToastLabel"));
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignCenter);
        label_->setWordWrap(true);
        QFont font = label_->font();
        font.setPixelSize(12);
        label_->setFont(font);
        QPalette palette = label_->palette();
        palette.setColor(QPalette::WindowText, SystemColor::white());
        label_->setPalette(palette);
        label_->setText(message);
        // The filter is installed on the parent, so place() can rerun on each of its resizes.
        screen->installEventFilter(this);
        place();
    }

    [[nodiscard]] QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            place();
        // The base result is returned, so the screen still receives its own resize event.
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 25, 25);
        painter.fillPath(path, QColor(0, 0, 0, 153));
    }

private:
    void place() {
        const QWidget* screen = parentWidget();
        // Example: a 400-pixel-wide screen gives a box 270 wide and a label 240 wide, and the
        // box's top is the screen height minus 75 minus (label height + 30). A screen narrower
        // than 130 gives zero width rather than a negative one, and empty text gives a 30-pixel
        // box.
        const int width = qMax(0, screen->width() - 2 * Toast::sideMargin);
        const int labelWidth = qMax(0, width - 2 * Toast::textMargin);
        const int labelHeight = label_->text().isEmpty() ? 0 : label_->heightForWidth(labelWidth);
        const int height = labelHeight + 2 * Toast::textMargin;
        setGeometry(Toast::sideMargin, screen->height() - Toast::bottomMargin - height, width, height);
        label_->setGeometry(Toast::textMargin, Toast::textMargin, labelWidth, labelHeight);
    }

    QLabel* label_;
};

// Guards the function-local Timing below, which starts with the header's default durations on
// first use.
std::mutex timingMutex;
Toast::Timing& currentTiming() {
    static Toast::Timing timing;
    return timing;
}

// Runs only on the main thread. The box is parented to the controller's view.
void showOnMain(const QString& message, ViewController* controller) {
    QWidget* screen = controller->view();
    auto* toast = new ToastView(message, screen);
    auto* opacity = new QGraphicsOpacityEffect(toast);
    // Opacity starts at 0 so nothing shows before the first frame of the fade-in.
    opacity->setOpacity(0);
    toast->setGraphicsEffect(opacity);
    // raise puts the box above the view's existing children, including any earlier toast.
    toast->raise();
    toast->show();

    // Everything belongs to the box, so it all goes when the screen goes.
    auto* sequence = new QSequentialAnimationGroup(toast);
    auto* fadeIn = new QPropertyAnimation(opacity, "opacity", sequence);
    // Copied once; the millisecond counts are cast to int because the animation durations are
    // ints.
    const Toast::Timing timing = Toast::timing();
    fadeIn->setDuration(static_cast<int>(timing.fadeIn.count()));
    fadeIn->setStartValue(0.0);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::InQuad);
    sequence->addAnimation(fadeIn);
    sequence->addPause(static_cast<int>(timing.hold.count()));
    auto* fadeOut = new QPropertyAnimation(opacity, "opacity", sequence);
    fadeOut->setDuration(static_cast<int>(timing.fadeOut.count()));
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    fadeOut->setEasingCurve(QEasingCurve::OutQuad);
    sequence->addAnimation(fadeOut);
    // When the sequence ends, the box goes, and the effect and animations go with it as its
    // children.
    QObject::connect(sequence, &QAbstractAnimation::finished, toast, &QObject::deleteLater);
    sequence->start();
}

} // namespace

Toast::Timing Toast::timing() {
    std::lock_guard lock(timingMutex);
    return currentTiming();
}

void Toast::setTiming(Timing timing) {
    std::lock_guard lock(timingMutex);
    currentTiming() = timing;
}

void Toast::show(const QString& message, ViewController* controller) {
    // Q_ASSERT stops only debug builds; in release a null controller just returns.
    Q_ASSERT(controller);
    if (!controller)
        return;
    // The message is captured by value, so the caller's string may end before the toast is made.
    asyncOnMain(controller, [message, controller] { showOnMain(message, controller); });
}

void Toast::show(const QString& message, const ScreenReference& screen) {
    // The reference runs the lambda on the main thread only with a controller it can still hand
    // over.
    screen.asyncOnMain([message](ViewController& controller) { showOnMain(message, &controller); });
}

} // namespace signet
