#pragma once

#include "platform/runtime/NotificationCenter.h"

#include <memory>
#include <mutex>
#include <optional>
#include <QColor>
#include <QPointer>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <QVariantAnimation>

class QLabel;

namespace signet {

// A ring that fills clockwise from the top, a disc behind it that pulses while work is under way,
// a large percentage and a status text. It follows the process-wide "precentProgressIndicator"
// notification: each report carries the fraction of the poster's current task and/or a status
// text, and the view adds the fractions of successive tasks up to totalTasks. A status text shows
// as soon as it arrives.
//
// Reports arrive on the posting thread: the counters are guarded there, and every label, ring and
// animation change is queued to the main thread with the view as context, so a poster never
// reaches a view that is gone. The subscription ends first thing when the view is destroyed.
//
// A tappable view is also a control: a click on it, or Space or Return while it has the keyboard
// focus, sends tapped(), and a ring around the track shows the focus.
class ZyProgressView : public QWidget {
    Q_OBJECT
public:
    explicit ZyProgressView(QWidget* parent = nullptr);
    explicit ZyProgressView(const QRect& frame, QWidget* parent = nullptr);
    ~ZyProgressView() override;

    [[nodiscard]] int totalTasks() const;
    void setTotalTasks(int tasks);
    [[nodiscard]] QString PercentageLabelText() const;
    void setPercentageLabelText(const QString& text);
    [[nodiscard]] QString ActionLabelText() const;
    void setActionLabelText(const QString& text);
    [[nodiscard]] float lastval() const;
    void setLastval(float value);
    [[nodiscard]] float progress() const;
    // Every assignment updates the view.
    void setProgress(float value);

    [[nodiscard]] QColor trackColor() const { return trackColor_; }
    void setTrackColor(const QColor& color);
    [[nodiscard]] QColor labelTextColor() const { return labelTextColor_; }
    void setLabelTextColor(const QColor& color) { labelTextColor_ = color; }
    [[nodiscard]] QColor circleBackgroundColor() const { return circleBackgroundColor_; }
    void setCircleBackgroundColor(const QColor& color) { circleBackgroundColor_ = color; }
    [[nodiscard]] QColor circleColor() const { return circleColor_; }
    void setCircleColor(const QColor& color);
    [[nodiscard]] QColor pulsingColor() const { return pulsingColor_; }
    void setPulsingColor(const QColor& color) { pulsingColor_ = color; }

    [[nodiscard]] QLabel* percentageLabel() const { return percentageLabel_; }
    [[nodiscard]] QLabel* actionLabel() const { return actionLabel_; }

    // Made at the first layout.
    [[nodiscard]] bool hasLayers() const { return layers_.has_value(); }
    // The ring's stroke end (0 before the first layout).
    [[nodiscard]] double ringStrokeEnd() const { return layers_ ? layers_->strokeEnd : 0.0; }
    [[nodiscard]] bool isPulsing() const { return pulse_ != nullptr; }
    [[nodiscard]] qreal radius() const { return layers_ ? layers_->radius : 0.0; }
    [[nodiscard]] QPointF centre() const { return layers_ ? layers_->centre : QPointF(); }

    void handlePercentageNotifications(const Notification& notification);
    void handleEnterForeground();

    [[nodiscard]] bool isTappable() const { return tappable_; }
    // Off at first; a view that is not tappable takes no focus and ignores clicks and keys.
    void setTappable(bool tappable);

Q_SIGNALS:
    void tapped();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Layers {
        QPointF centre;
        qreal radius = 0;
        QColor trackStroke;
        QColor ringStroke;
        double strokeEnd = 0;
        qreal pulseScale = 1.0;
    };

    void setupNotificationObservers();
    void subscribeToProgress();
    void updateProgress();
    void updateLabels(float fraction);
    void showActionText();
    void layoutSubviews();
    void setupCircleLayers();
    void setupPercentageLabel();
    void setupActionLabel();
    [[nodiscard]] static QFont fittedFont(const QLabel* label, const QString& text, qreal width);
    void placeLabels();
    void styleLabel(QLabel* label, const QFont& font, const QRect& frame) const;
    void startPulsing();
    void stopPulsing();

    mutable std::mutex mutex_;
    int totalTasks_ = 0;
    QString percentageLabelText_ = QStringLiteral("Start");
    QString actionLabelText_ = QStringLiteral("Long Running Task");
    float lastval_ = 0;
    float progress_ = 0;

    QColor trackColor_{56, 25, 49};
    QColor labelTextColor_{Qt::white};
    QColor circleBackgroundColor_{21, 22, 33};
    QColor circleColor_{234, 46, 111};
    QColor pulsingColor_{86, 30, 63};

    bool tappable_ = false;
    bool pressed_ = false;
    std::optional<Layers> layers_;
    QPointer<QVariantAnimation> pulse_;
    QLabel* percentageLabel_;
    QLabel* actionLabel_;
    NotificationObservation progressSubscription_;
    NotificationObservation foregroundSubscription_;
};

} // namespace signet
