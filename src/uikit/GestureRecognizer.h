#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QWidget;

namespace signet {

enum class GestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };

// Watches the mouse over a view and its descendants, as a touch would reach them, without taking
// the events away from them. Presses on controls that take focus on a click (buttons, fields,
// sliders) belong to those controls and start no gesture.
class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    ~GestureRecognizer() override;

    [[nodiscard]] QWidget* view() const { return view_.data(); }
    [[nodiscard]] GestureRecognizerState state() const { return state_; }
    // Where the gesture is, in the view's coordinates.
    [[nodiscard]] QPoint location() const { return location_; }
    [[nodiscard]] bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

Q_SIGNALS:
    // The recogniser's action, with itself as the sender.
    void recognized(signet::GestureRecognizer* recognizer);

protected:
    // The recogniser lives as a child of the view it watches.
    explicit GestureRecognizer(QWidget* view);
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual void pressed(QPoint position) = 0;
    virtual void moved(QPoint position) = 0;
    virtual void released(QPoint position) = 0;

    void setState(GestureRecognizerState state);
    void setLocation(QPoint location) { location_ = location; }

private:
    QPointer<QWidget> view_;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
    QPoint location_;
    bool enabled_ = true;
    bool tracking_ = false;
    const QEvent* lastPress_ = nullptr;
    quint64 lastPressTime_ = 0;
};

} // namespace signet
