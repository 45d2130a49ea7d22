/*
 * Gives the base button its frame when one is given, then its look: a green placeholder title on
 * yellow in a 30-pixel serif font.
 */
#include "widgets/ZyBaseUIButton.h"

#include "uikit/SystemColor.h"

namespace signet {

ZyBaseUIButton::ZyBaseUIButton(const QRect& frame, QWidget* parent)
    : Button(parent) {
    // A null rectangle, the default, leaves the geometry that Button sets.
    if (!frame.isNull())
        setGeometry(frame);
    ZyBaseUIButton::applyLook();
}

void ZyBaseUIButton::applyLook() {
    setTitleColor(SystemColor::green(), ControlState::Normal);
    setTitle(QStringLiteral("Placeholder Text"), ControlState::Normal);
    setBackgroundColor(SystemColor::yellow());
    QFont font(QStringLiteral("Bodoni Ornaments"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(30);
    setTitleFont(font);
}

} // namespace signet
