/*
 * The font, insets and colours of a button in its normal, highlighted and disabled states.
 */
#pragma once

#include "app/StateColors.h"
#include "uikit/EdgeInsets.h"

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
