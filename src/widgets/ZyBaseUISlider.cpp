/*
 * Sets the slider's frame only when one is given; applyLook tints it green on yellow when it is
 * called.
 */
#include "widgets/ZyBaseUISlider.h"

#include "uikit/SystemColor.h"

namespace signet {

ZyBaseUISlider::ZyBaseUISlider(const QRect& frame, QWidget* parent)
    : Slider(parent) {
    if (!frame.isNull())
        setGeometry(frame);
}

void ZyBaseUISlider::applyLook() {
    setTintColor(SystemColor::green());
    setBackgroundColor(SystemColor::yellow());
}

} // namespace signet
