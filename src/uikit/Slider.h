#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

class QLabel;
class QSlider;

namespace signet {

// A horizontal slider of a fractional value between a minimum and a maximum, with an image at
// each end. A continuous slider reports every move; otherwise only the value where the user lets
// go.
class Slider : public QWidget {
    Q_OBJECT
public:
    explicit Slider(QWidget* parent = nullptr);
    explicit Slider(const QRect& frame, QWidget* parent = nullptr);

    [[nodiscard]] float value() const;
    void setValue(float value);
    [[nodiscard]] float minimumValue() const { return minimum_; }
    void setMinimumValue(float value);
    [[nodiscard]] float maximumValue() const { return maximum_; }
    void setMaximumValue(float value);
    // How far one arrow key moves the value (Page Up and Page Down move the same); a slider of a
    // few levels steps by one level, as the thumb would not move visibly otherwise.
    void setKeyboardStep(float step);
    [[nodiscard]] bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    void setMinimumValueImage(const QImage& image);
    void setMaximumValueImage(const QImage& image);

    // The filled part of the track.
    [[nodiscard]] QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& color);
    [[nodiscard]] QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& color);

    [[nodiscard]] QSlider* track() const { return slider_; }

Q_SIGNALS:
    void valueChanged(float value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kSteps = 10000;
    [[nodiscard]] int toPosition(float value) const;
    [[nodiscard]] float fromPosition(int position) const;

    QSlider* slider_;
    QLabel* minimumImage_;
    QLabel* maximumImage_;
    float minimum_ = 0;
    float maximum_ = 1;
    bool continuous_ = true;
    bool settingValue_ = false;
    QColor tint_;
    QColor background_;
};

} // namespace signet
