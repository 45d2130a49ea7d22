#pragma once

#include "uikit/GestureRecognizer.h"

#include <QElapsedTimer>

namespace signet {

// A press and release close together in place and time.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    explicit TapGestureRecognizer(QWidget* view);

protected:
    void pressed(QPoint position) override;
    void moved(QPoint position) override;
    void released(QPoint position) override;

private:
    QPoint start_;
    QElapsedTimer clock_;
    bool failed_ = false;
};

} // namespace signet
