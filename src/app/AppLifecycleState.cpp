/*
 * Names each life-cycle state and holds the table of allowed changes. shouldTransition turns that
 * table into the machine's accept-or-refuse verdict.
 */
#include "app/AppLifecycleState.h"

namespace signet {

QString text(AppLifecycleState state) {
    switch (state) {
    case AppLifecycleState::Init:
        return QStringLiteral("Init");
    case AppLifecycleState::Active:
        return QStringLiteral("Active");
    case AppLifecycleState::Inactive:
        return QStringLiteral("Inactive");
    case AppLifecycleState::WakeUp:
        return QStringLiteral("WakeUp");
    case AppLifecycleState::Background:
        return QStringLiteral("Background");
    case AppLifecycleState::Suspended:
        return QStringLiteral("Suspended");
    case AppLifecycleState::Terminating:
        return QStringLiteral("Terminating");
    }
    // Reached only for a value outside the enumeration, and gives an empty string.
    return {};
}

// Example: Background may go to WakeUp, Suspended or Terminating, but not straight back to Active,
// which must go through WakeUp. Terminating admits nothing, and any state to itself is refused.
bool isLifecycleTransition(AppLifecycleState from, AppLifecycleState to) {
    using S = AppLifecycleState;
    switch (from) {
    case S::Init:
        return to == S::Active;
    case S::Active:
        return to == S::Inactive;
    case S::Inactive:
        return to == S::Background || to == S::Active;
    case S::WakeUp:
        return to == S::Active;
    case S::Background:
        return to == S::WakeUp || to == S::Suspended || to == S::Terminating;
    case S::Suspended:
        return to == S::Terminating;
    case S::Terminating:
        return false;
    }
    return false;
}

TransitionVerdict<AppLifecycleState> shouldTransition(const AppLifecycleState& from,
                                                      const AppLifecycleState& to) {
    return isLifecycleTransition(from, to) ? TransitionVerdict<AppLifecycleState>::Accept()
                                           : TransitionVerdict<AppLifecycleState>::Refuse();
}

} // namespace signet
