/*
 * Sets the frame even when it is null, then the look, which takes the theme's font and derives the
 * corner radius from the height just set.
 */
#include "widgets/ZyBaseUILabel.h"

#include "uikit/SystemColor.h"
#include "widgets/Theme.h"

namespace signet {

ZyBaseUILabel::ZyBaseUILabel(const QRect& frame, QWidget* parent)
    : Label(parent) {
    setGeometry(frame);
    ZyBaseUILabel::applyLook();
}

void ZyBaseUILabel::applyLook() {
    setTextColor(SystemColor::white());
    setBackgroundColor(SystemColor::green());
    setFont(themeFont());
    setCornerRadius(geometry().height() / 4.0);
}

} // namespace signet
