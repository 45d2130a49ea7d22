#pragma once

#include "identity/S4Type2Record.h"
#include "keeping/RescueCode.h"

#include <optional>

namespace signet {

// The state of the rescue-code screen: the new code, whether it is shown or asked for, whether
// the typed code matched, and the rescue-code block once it is made.
struct NewRescueCodeModel {
    RescueCode rescueCode;
    bool rescueCodeNeedsValidation = true;
    bool rescueCodeIsBackedUp = false;
    std::optional<S4Type2Record> type2;
};

} // namespace signet
