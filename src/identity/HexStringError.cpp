/*
 * Builds the exception's what() text from its code and keeps the code for comparison.
 */
#include "identity/HexStringError.h"

namespace signet {

namespace {

const char* describe(HexStringError::Code code) {
    switch (code) {
    case HexStringError::Code::InvalidHexString:
        return "InvalidHexString";
    case HexStringError::Code::InvalidLength:
        return "InvalidLength";
    case HexStringError::Code::InvalidSize:
        return "InvalidSize";
    }
    // Reached only for a value outside the three enumerators.
    return "HexStringError";
}

} // namespace

HexStringError::HexStringError(Code code)
    : std::runtime_error(describe(code))
    , code_(code) {}

} // namespace signet
