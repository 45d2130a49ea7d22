#include "protocol/TransactionStructure_p.h"

namespace signet::transaction_p {

int previousIdentityCount() {
    return 0;
}

bool onCellularNetwork() {
    return false;
}

} // namespace signet::transaction_p
