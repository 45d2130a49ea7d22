#pragma once

#include "app/AppLifecycleState.h"

#include <optional>

namespace signet {

// The application's own trace of its activations: a state machine of seven states that starts in
// Init and logs every accepted change under "AppLifeCycle".
class AppLifecycle {
public:
    using StateType = AppLifecycleState;

    AppLifecycle();
    AppLifecycle(const AppLifecycle&) = delete;
    AppLifecycle& operator=(const AppLifecycle&) = delete;

    [[nodiscard]] AppLifecycleState state() const { return machine->state(); }
    // Refused silently unless the table holds the change.
    void request(AppLifecycleState state) { machine->setState(state); }

    void didTransition(const AppLifecycleState& from, const AppLifecycleState& to);

    std::optional<StateMachine<AppLifecycle>> machine;
};

} // namespace signet
