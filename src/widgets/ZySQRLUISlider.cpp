/*
 * Styles the themed slider after the base look, with non-continuous reporting and white on the
 * control colour.
 */
#include "widgets/ZySQRLUISlider.h"

#include "widgets/Theme.h"

namespace signet {

ZySQRLUISlider::ZySQRLUISlider(const QRect& frame, QWidget* parent)
    : ZyBaseUISlider(frame, parent) {
    ZySQRLUISlider::applyLook();
}

void ZySQRLUISlider::applyLook() {
    ZyBaseUISlider::applyLook();
    setContinuous(false);
    setTintColor(themeTextColor());
    setBackgroundColor(themeControlColor());
}

} // namespace signet
