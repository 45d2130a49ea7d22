/*
 * Turns the themed button into a dismiss control: each click dismisses whatever the window's root
 * controller is presenting at that moment.
 */
#include "widgets/ZySQRLDismissUIButton.h"

#include "widgets/DismissPresented_p.h"

namespace signet {

ZySQRLDismissUIButton::ZySQRLDismissUIButton(const QRect& frame, QWidget* parent)
    : ZySQRLBaseUIButton(frame, parent) {
    connect(this, &Button::clicked, this, &ZySQRLDismissUIButton::didTap);
}

void ZySQRLDismissUIButton::didTap() {
    dismissWhatTheWindowRootPresents(*this);
}

} // namespace signet
