#pragma once

#include <QString>

namespace signet {

// The application's life notifications on the default centre, posted by the application delegate
// (no object): will-enter-foreground when the application comes back from being hidden.
inline const QString applicationWillEnterForegroundNotification =
    QStringLiteral("ApplicationWillEnterForegroundNotification");

} // namespace signet
