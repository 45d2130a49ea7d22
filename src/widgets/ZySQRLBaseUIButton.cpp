/*
 * Gives the themed button its look when it is built, and switches its background between the
 * control colour and the disabled colour each time its enabled state changes.
 */
#include "widgets/ZySQRLBaseUIButton.h"

#include "widgets/Theme.h"

#include <QEvent>

namespace signet {

ZySQRLBaseUIButton::ZySQRLBaseUIButton(const QRect& frame, QWidget* parent)
    : ZyBaseUIButton(frame, parent) {
    // The qualified call makes it explicit that construction applies this class's look, which
    // first runs the base look and then sets the theme colours and font.
    ZySQRLBaseUIButton::applyLook();
}

void ZySQRLBaseUIButton::applyLook() {
    ZyBaseUIButton::applyLook();
    setTitleColor(themeTextColor(), ControlState::Normal);
    setBackgroundColor(themeControlColor());
    setTitleFont(themeFont());
}

void ZySQRLBaseUIButton::changeEvent(QEvent* event) {
    ZyBaseUIButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        setBackgroundColor(isEnabled() ? themeControlColor() : themeDisabledColor());
}

} // namespace signet
