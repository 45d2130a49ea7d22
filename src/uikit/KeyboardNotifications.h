#pragma once

#include <QString>

namespace signet {

// The keyboard's will-show and will-hide notifications on the default centre. Their object is a
// QVariantMap of user information; under keyboardFrameEndUserInfoKey it holds the keyboard's final
// frame as a QRect or QRectF. A desktop has no on-screen keyboard, so only tests post them.
inline const QString keyboardWillShowNotification = QStringLiteral("KeyboardWillShowNotification");
inline const QString keyboardWillHideNotification = QStringLiteral("KeyboardWillHideNotification");
inline const QString keyboardFrameEndUserInfoKey = QStringLiteral("KeyboardFrameEndUserInfoKey");

} // namespace signet
