#pragma once

class QWidget;

namespace signet {

// The dismiss buttons' action: when the button's window root presents a screen, that screen is
// dismissed, animated; otherwise nothing happens.
void dismissWhatTheWindowRootPresents(const QWidget& button);

} // namespace signet
