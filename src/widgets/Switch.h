#pragma once

#include <QAbstractButton>
#include <QColor>

namespace signet {

// An on/off switch: a rounded track with a knob at its left (off) or right end (on). It is a
// checkable button, so clicked, toggled, setChecked and isChecked work as for any button; a click,
// Space or Return flips it, it takes keyboard focus and shows it with a ring around the track, and
// assistive tools read it as a checkable control named by its accessible name (the text of the
// label beside it). The track, knob and ring take white or black, whichever the background behind
// the switch can carry.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    // The track's fill while on.
    [[nodiscard]] QColor onTintColor() const { return onTint_; }
    void setOnTintColor(const QColor& color);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor onTint_;
};

} // namespace signet
