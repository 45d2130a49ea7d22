/*
 * Builds the text view with its starting look. A null frame leaves the geometry as it is, so a
 * parent can place the view later.
 */
#include "widgets/ZyTextView.h"

#include "uikit/SystemColor.h"

namespace signet {

ZyTextView::ZyTextView(const QRect& frame, QWidget* parent)
    : TextView(parent) {
    if (!frame.isNull())
        setGeometry(frame);
    applyLook();
}

void ZyTextView::applyLook() {
    setTextAlignment(Qt::AlignJustify);
    setBackgroundColor(SystemColor::red());
    setTextColor(SystemColor::white());
    // The sans-serif style hint lets a system without Verdana fall back to some sans-serif face,
    // still at a fixed 17 pixels.
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(17);
    setTextFont(font);
    setCornerRadius(10);
}

} // namespace signet
