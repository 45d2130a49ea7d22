#include "platform/presence/UserPresence.h"

#include "platform/runtime/Resolver.h"

namespace signet {

// Looks the authority up in the Resolver's global registrations on each call.
std::shared_ptr<UserPresence> UserPresence::shared() {
    return Resolver::resolveGlobal<std::shared_ptr<UserPresence>>();
}

} // namespace signet
