#pragma once

class QAbstractButton;
class QKeyEvent;

namespace signet {

// Return (or Enter, without other modifiers) sends a focused button's click at once, as a
// desktop's buttons do; Space stays the button's own (pressed on the key, sent on its release).
// True when the key was Return and has been taken.
bool clickOnReturn(QAbstractButton& button, QKeyEvent& event);

} // namespace signet
