/*
 * Styles the themed label when it is built: the base look first, then the theme text colour,
 * primary background and theme font.
 */
#include "widgets/ZySQRLBaseUILabel.h"

#include "widgets/Theme.h"

namespace signet {

ZySQRLBaseUILabel::ZySQRLBaseUILabel(const QRect& frame, QWidget* parent)
    : ZyBaseUILabel(frame, parent) {
    ZySQRLBaseUILabel::applyLook();
}

void ZySQRLBaseUILabel::applyLook() {
    ZyBaseUILabel::applyLook();
    setTextColor(themeTextColor());
    setBackgroundColor(themePrimaryColor());
    setFont(themeFont());
    // The corner radius is a quarter of the height when applyLook runs; for example, a label 40
    // pixels tall gets a radius of 10.
    setCornerRadius(geometry().height() / 4.0);
}

} // namespace signet
