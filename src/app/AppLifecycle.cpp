/*
 * Owns the life-cycle state machine and logs each change it reports, printing a note when a change
 * falls outside the table.
 */
#include "app/AppLifecycle.h"

#include "shared/LogCategories.h"

#include <QTextStream>

namespace signet {

AppLifecycle::AppLifecycle() {
    // Built in place with this object as its delegate, starting in Init.
    machine.emplace(AppLifecycleState::Init, *this);
}

void AppLifecycle::didTransition(const AppLifecycleState& from, const AppLifecycleState& to) {
    LogCategory::AppLifeCycle().notice(QStringLiteral("Transitioned From: ") + text(from) +
                                       QStringLiteral(" To: ") + text(to));
    if (!isLifecycleTransition(from, to))
        QTextStream(stdout) << "Unhandled Transition" << Qt::endl;
}

} // namespace signet
