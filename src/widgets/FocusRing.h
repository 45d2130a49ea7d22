#pragma once

#include <QWidget>

namespace signet {

// A ring along a control's edge while it has the keyboard focus, in white or black, whichever the
// background behind the control carries: the platform style's own outline barely shows on the
// theme's colours. Themed text fields get one from their style.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // From now on the control shows the ring whenever it has the focus; a second call changes nothing.
    static void attach(QWidget& control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FocusRing(QWidget& control);
};

} // namespace signet
