/*
 * Routes each click of the base button to didTap, which passes this button to
 * dismissWhatTheWindowRootPresents.
 */
#include "widgets/ZyDismissUIButton.h"

#include "widgets/DismissPresented_p.h"

namespace signet {

ZyDismissUIButton::ZyDismissUIButton(const QRect& frame, QWidget* parent)
    : ZyBaseUIButton(frame, parent) {
    connect(this, &Button::clicked, this, &ZyDismissUIButton::didTap);
}

void ZyDismissUIButton::didTap() {
    dismissWhatTheWindowRootPresents(*this);
}

} // namespace signet
