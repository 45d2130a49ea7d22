/*
 * Builds the engine's login error: its standard exception text is the code's case name, and
 * errorDescription picks the localized text a person is shown.
 */
#include "protocol/AuthenticateModelError.h"

#include "shared/LocalizedTexts.h"

namespace signet {

// The case name becomes what(); for example, Code::MaxRetries gives "MaxRetries".
AuthenticateModelError::AuthenticateModelError(Code code)
    : std::runtime_error(caseName(code).toStdString())
    , code_(code) {}

QString AuthenticateModelError::errorDescription() const {
    if (code_ == Code::ClientAndBrowserIPMissmatch)
        return Texts::IPAddressMismatchWarning();
    if (code_ == Code::UnusableSuccessURL)
        return Texts::UnusableSuccessAddress();
    // Every code but the two above shares this text, StaleNut and NotAssociated included.
    return Texts::NotYetWrittenErrorDescription();
}

QString AuthenticateModelError::caseName(Code code) {
    switch (code) {
    case Code::StaleNut:
        return QStringLiteral("StaleNut");
    case Code::MaxRetries:
        return QStringLiteral("MaxRetries");
    case Code::NotAssociated:
        return QStringLiteral("NotAssociated");
    case Code::OperationOverrun:
        return QStringLiteral("OperationOverrun");
    case Code::NoDefaultIdentity:
        return QStringLiteral("NoDefaultIdentity");
    case Code::SupersededIdentity:
        return QStringLiteral("SupersededIdentity");
    case Code::ClientAndBrowserIPMissmatch:
        return QStringLiteral("ClientAndBrowserIPMissmatch");
    case Code::FallenThruResponseHandler:
        return QStringLiteral("FallenThruResponseHandler");
    case Code::UnusableSuccessURL:
        return QStringLiteral("UnusableSuccessURL");
    case Code::UnKnown:
        return QStringLiteral("UnKnown");
    }
    // Reached only for a value outside the listed codes, such as one cast from an integer; it
    // gives an empty name.
    return {};
}

} // namespace signet
