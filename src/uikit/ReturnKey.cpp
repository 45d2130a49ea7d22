/*
 * Turns an unmodified Return or keypad Enter into one click; an auto-repeat or a disabled button
 * still consumes the key without clicking.
 */
#include "uikit/ReturnKey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace signet {

bool clickOnReturn(QAbstractButton& button, QKeyEvent& event) {
    const bool returnKey = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (!returnKey || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (!event.isAutoRepeat() && button.isEnabled())
        button.click();
    event.accept();
    return true;
}

} // namespace signet
