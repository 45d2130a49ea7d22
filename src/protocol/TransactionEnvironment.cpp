#include "protocol/TransactionStructure_p.h"

#include "keeping/Client.h"

namespace signet::transaction_p {

int previousIdentityCount() {
    const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
    if (!identity || !identity->type3Record)
        return 0;
    return static_cast<int>(identity->type3Record->previousIdentites.size());
}

bool onCellularNetwork() {
    return false;
}

} // namespace signet::transaction_p
