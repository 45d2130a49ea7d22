#include "platform/presence/UserPresence.h"

#include "platform/presence/PolkitUserPresence.h"
#include "platform/runtime/SharedInstance_p.h"

namespace signet {

namespace {

SharedInstance<UserPresence>& sharedInstance() {
    static SharedInstance<UserPresence> instance;
    return instance;
}

} // namespace

std::shared_ptr<UserPresence> UserPresence::shared() {
    return sharedInstance().get<PolkitUserPresence>();
}

void UserPresence::setSharedForTesting(std::shared_ptr<UserPresence> presence) {
    sharedInstance().set(std::move(presence));
}

} // namespace signet
