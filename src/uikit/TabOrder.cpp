/*
 * Builds a focus chain from Qt's pairwise setTabOrder. Each non-null control is linked after the
 * previous non-null one, so null entries drop out without breaking the chain.
 */
#include "uikit/TabOrder.h"

#include <QWidget>

namespace signet {

void setTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (!control)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

} // namespace signet
