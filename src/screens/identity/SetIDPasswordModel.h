#pragma once

#include "identity/S4Identity.h"
#include "identity/S4Type2Record.h"
#include "keeping/RescueCode.h"

#include <optional>
#include <QString>

namespace signet {

// The state of the identity-password screen: what the rescue-code screen made, the two typed
// passwords, and the outcome of the generation.
struct SetIDPasswordModel {
    S4Type2Record type2Record;
    RescueCode rescueCode;
    std::optional<S4Identity> id;
    // Why the last generation or its save failed, as shown to the user.
    std::optional<QString> error;
    std::optional<QString> password1;
    std::optional<QString> password2;
};

} // namespace signet
