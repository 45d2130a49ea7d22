/*
 * Gives each error code its enumerator's name as the exception's what() text.
 */
#include "identity/SQRLKeyError.h"

namespace signet {

namespace {

const char* describe(SQRLKeyError::Code code) {
    switch (code) {
    case SQRLKeyError::Code::InvalidLength:
        return "InvalidLength";
    case SQRLKeyError::Code::CannotBuildSiteSpecificKeyPair:
        return "CannotBuildSiteSpecificKeyPair";
    case SQRLKeyError::Code::CannotDeriveSharedSecret:
        return "CannotDeriveSharedSecret";
    case SQRLKeyError::Code::CannotDeriveURSK:
        return "CannotDeriveURSK";
    case SQRLKeyError::Code::ProblemWithSodiumSigning:
        return "ProblemWithSodiumSigning";
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Code.
    return "SQRLKeyError";
}

} // namespace

SQRLKeyError::SQRLKeyError(Code code)
    : std::runtime_error(describe(code))
    , code_(code) {}

} // namespace signet
