#pragma once

#include "identity/S4Type2Record.h"
#include "keeping/RescueCode.h"

namespace signet {

// How the rescue-code screen hands on the block it made, with the code it was made from.
class PassType2RecordForward {
public:
    virtual ~PassType2RecordForward() = default;
    virtual void forward(const S4Type2Record& type2Record, const RescueCode& rescueCode) = 0;
};

} // namespace signet
