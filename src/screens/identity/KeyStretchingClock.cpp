/*
 * Returns the clock registered under kKeyStretchingClockName, or a default-constructed
 * EnScrypt::Clock when there is none.
 */
#include "screens/identity/KeyStretchingClock.h"

#include "platform/runtime/Resolver.h"

namespace signet {

EnScrypt::Clock keyStretchingClock() {
    return Resolver::optionalGlobal<EnScrypt::Clock>(kKeyStretchingClockName).value_or(EnScrypt::Clock{});
}

} // namespace signet
