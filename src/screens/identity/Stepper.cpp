/*
 * A two-button stepper whose value always stays within its bounds. The setters clamp silently,
 * while the buttons go through step(), which pins or wraps at the ends and signals only a real
 * change.
 */
#include "screens/identity/Stepper.h"

#include "widgets/ZySQRLBaseUIButton.h"

#include <QHBoxLayout>

#include <algorithm>

namespace signet {

Stepper::Stepper(QWidget* parent)
    : QWidget(parent)
    , minus_(new ZySQRLBaseUIButton)
    , plus_(new ZySQRLBaseUIButton) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    minus_->setObjectName(QStringLiteral("decrement"));
    minus_->setTitle(QStringLiteral("\u2212"));
    plus_->setObjectName(QStringLiteral("increment"));
    plus_->setTitle(QStringLiteral("+"));
    for (ZySQRLBaseUIButton* button : {minus_, plus_}) {
        button->setFixedSize(44, 32);
        layout->addWidget(button);
    }
    connect(minus_, &QAbstractButton::clicked, this, &Stepper::decrement);
    connect(plus_, &QAbstractButton::clicked, this, &Stepper::increment);
}

void Stepper::setValue(double value) {
    value_ = std::clamp(value, minimum_, maximum_);
}

void Stepper::setMinimumValue(double minimum) {
    minimum_ = minimum;
    // Raising the minimum past the maximum drags the maximum up: with bounds 0 to 100 and value
    // 50, setMinimumValue(150) leaves bounds 150 to 150 and value 150.
    maximum_ = std::max(maximum_, minimum_);
    setValue(value_);
}

void Stepper::setMaximumValue(double maximum) {
    maximum_ = maximum;
    minimum_ = std::min(minimum_, maximum_);
    setValue(value_);
}

void Stepper::setAutorepeat(bool autorepeat) {
    minus_->setAutoRepeat(autorepeat);
    plus_->setAutoRepeat(autorepeat);
}

void Stepper::increment() {
    step(1);
}

void Stepper::decrement() {
    step(-1);
}

void Stepper::step(double by) {
    double next = value_ + by;
    if (next > maximum_)
        next = wraps_ ? minimum_ : maximum_;
    else if (next < minimum_)
        next = wraps_ ? maximum_ : minimum_;
    // Without wrapping, + at a maximum of 100 pins to 100 again and emits nothing; with wrapping,
    // it goes to the minimum.
    if (next == value_)
        return;
    value_ = next;
    Q_EMIT valueChanged(value_);
}

} // namespace signet
