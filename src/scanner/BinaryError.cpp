/*
 * Maps each Code to the fixed text that std::runtime_error carries for what() and message().
 * OutOfRange, and any value outside the enum, takes the text after the switch.
 */
#include "scanner/BinaryError.h"

namespace ocelot {

namespace {

const char* messageFor(BinaryError::Code code) {
    switch (code) {
    case BinaryError::Code::BitsUnavailable:
        return "Couldn't extract Bits.";
    case BinaryError::Code::BytesUnavailable:
        return "Couldn't extract Bytes.";
    case BinaryError::Code::OutOfRange:
        break;
    }
    return "Position outside the bytes.";
}

} // namespace

BinaryError::BinaryError(Code code)
    : std::runtime_error(messageFor(code))
    , code_(code) {}

} // namespace ocelot
