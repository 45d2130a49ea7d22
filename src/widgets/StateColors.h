#pragma once

#include <QColor>

namespace signet {

// The look of one control state.
struct StateColors {
    QColor textColor;
    QColor backgroundColor;
};

} // namespace signet
