/*
 * Wraps a QSlider whose integer positions run from 0 to kSteps and maps them linearly onto the
 * float range. Image labels sit at either end, and the background is painted. Track changes are
 * re-sent as valueChanged in float form, except while setValue runs. A non-continuous slider holds
 * back drag moves and reports once on release.
 */
#include "uikit/Slider.h"

#include <algorithm>
#include <cmath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSlider>

namespace signet {

Slider::Slider(QWidget* parent)
    : QWidget(parent)
    , slider_(new QSlider(Qt::Horizontal, this))
    , minimumImage_(new QLabel(this))
    , maximumImage_(new QLabel(this)) {
    slider_->setObjectName(QStringLiteral("sliderTrack"));
    slider_->setRange(0, kSteps);
    minimumImage_->hide();
    maximumImage_->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(minimumImage_);
    layout->addWidget(slider_, 1);
    layout->addWidget(maximumImage_);
    connect(slider_, &QSlider::valueChanged, this, [this](int) {
        // Outside a drag, for example from keys or a click on the track, a non-continuous slider
        // still reports each change.
        if (!settingValue_ && (continuous_ || !slider_->isSliderDown()))
            Q_EMIT valueChanged(value());
    });
    connect(slider_, &QSlider::sliderReleased, this, [this] {
        if (!continuous_)
            Q_EMIT valueChanged(value());
    });
}

Slider::Slider(const QRect& frame, QWidget* parent)
    : Slider(parent) {
    setGeometry(frame);
}

int Slider::toPosition(float value) const {
    // An empty or inverted range puts the thumb at the start.
    if (maximum_ <= minimum_)
        return 0;
    // Example: in the range 0 to 2, the value 0.5 gives a fraction of 0.25 and position 2500.
    // Values outside the range are clamped first.
    const float fraction = (qBound(minimum_, value, maximum_) - minimum_) / (maximum_ - minimum_);
    return static_cast<int>(std::lround(fraction * kSteps));
}

float Slider::fromPosition(int position) const {
    return minimum_ + (maximum_ - minimum_) * static_cast<float>(position) / kSteps;
}

float Slider::value() const {
    return fromPosition(slider_->value());
}

void Slider::setValue(float value) {
    settingValue_ = true;
    slider_->setValue(toPosition(value));
    settingValue_ = false;
}

void Slider::setKeyboardStep(float step) {
    const int positions =
        maximum_ > minimum_ ? static_cast<int>(std::lround(step / (maximum_ - minimum_) * kSteps)) : 0;
    slider_->setSingleStep(std::max(1, positions));
    slider_->setPageStep(std::max(1, positions));
}

void Slider::setMinimumValue(float value) {
    // The value is read through the old range and set again through the new one, so it is clamped
    // if it now lies outside.
    const float current = this->value();
    minimum_ = value;
    setValue(current);
}

void Slider::setMaximumValue(float value) {
    const float current = this->value();
    maximum_ = value;
    setValue(current);
}

void Slider::setMinimumValueImage(const QImage& image) {
    minimumImage_->setPixmap(QPixmap::fromImage(image));
    minimumImage_->setVisible(!image.isNull());
}

void Slider::setMaximumValueImage(const QImage& image) {
    maximumImage_->setPixmap(QPixmap::fromImage(image));
    maximumImage_->setVisible(!image.isNull());
}

void Slider::setTintColor(const QColor& color) {
    tint_ = color;
    QPalette p = slider_->palette();
    p.setColor(QPalette::Highlight, color);
    p.setColor(QPalette::Button, color);
    slider_->setPalette(p);
}

void Slider::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void Slider::paintEvent(QPaintEvent*) {
    if (background_.isValid()) {
        QPainter painter(this);
        painter.fillRect(rect(), background_);
    }
}

} // namespace signet
