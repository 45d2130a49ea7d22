/*
 * Font and per-state text and background colours for a text field.
 */
#pragma once

#include "widgets/StateColors.h"

#include <QFont>

namespace signet {

struct TextFieldStyle {
    QFont font;
    StateColors normal;
    StateColors highlighted;
    StateColors disabled;
};

} // namespace signet
