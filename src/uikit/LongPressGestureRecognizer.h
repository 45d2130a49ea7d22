#pragma once

#include "uikit/GestureRecognizer.h"

#include <QTimer>

namespace signet {

// A press held in place for the minimum duration: recognised (Began) while still held, Ended on
// release.
class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit LongPressGestureRecognizer(QWidget* view);

    [[nodiscard]] int minimumPressDuration() const { return timer_.interval(); }
    void setMinimumPressDuration(int ms) { timer_.setInterval(ms); }

protected:
    void pressed(QPoint position) override;
    void moved(QPoint position) override;
    void released(QPoint position) override;

private:
    QTimer timer_;
    QPoint start_;
    bool began_ = false;
};

} // namespace signet
