/*
 * Groups a button's font, content insets and colours for the normal, highlighted and disabled
 * states.
 */
#pragma once

#include "uikit/EdgeInsets.h"
#include "widgets/StateColors.h"

#include <QFont>

namespace signet {

struct ButtonStyle {
    QFont font;
    EdgeInsets contentInsets;
    StateColors normal;
    StateColors highlighted;
    StateColors disabled;
};

} // namespace signet
