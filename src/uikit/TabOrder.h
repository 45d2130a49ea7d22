#pragma once

#include <initializer_list>

class QWidget;

namespace signet {

// Makes Tab go through the given controls in the given order (Shift+Tab back); absent ones are
// skipped. The controls must share a window, as when they are built into one screen's view.
void setTabOrder(std::initializer_list<QWidget*> controls);

} // namespace signet
