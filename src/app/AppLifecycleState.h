#pragma once

#include "shared/StateMachine.h"

#include <array>
#include <QString>

namespace signet {

// Where the application is in its own record of its life cycle.
enum class AppLifecycleState { Init, Active, Inactive, WakeUp, Background, Suspended, Terminating };

inline constexpr std::array allAppLifecycleStates{AppLifecycleState::Init,       AppLifecycleState::Active,
                                                  AppLifecycleState::Inactive,   AppLifecycleState::WakeUp,
                                                  AppLifecycleState::Background, AppLifecycleState::Suspended,
                                                  AppLifecycleState::Terminating};

// The case name as written.
[[nodiscard]] QString text(AppLifecycleState state);
// Whether the life cycle's table holds the change from one state to the other.
[[nodiscard]] bool isLifecycleTransition(AppLifecycleState from, AppLifecycleState to);
[[nodiscard]] TransitionVerdict<AppLifecycleState> shouldTransition(const AppLifecycleState& from,
                                                                    const AppLifecycleState& to);

} // namespace signet
