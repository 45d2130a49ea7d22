#pragma once

#include <QWidget>

namespace signet {

class ZySQRLBaseUIButton;

// A pair of "-" and "+" buttons that step a value between a minimum and a maximum, by one per press,
// optionally wrapping past either end and repeating while held. valueChanged reports the user's
// steps only, never setValue.
class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(QWidget* parent = nullptr);

    [[nodiscard]] double value() const { return value_; }
    void setValue(double value);
    void setMinimumValue(double minimum);
    void setMaximumValue(double maximum);
    void setWraps(bool wraps) { wraps_ = wraps; }
    [[nodiscard]] bool wraps() const { return wraps_; }
    void setAutorepeat(bool autorepeat);

    void increment();
    void decrement();

Q_SIGNALS:
    void valueChanged(double value);

private:
    void step(double by);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    bool wraps_ = false;
    ZySQRLBaseUIButton* minus_ = nullptr;
    ZySQRLBaseUIButton* plus_ = nullptr;
};

} // namespace signet
