/*
 * Builds the text for a host-service error, preferring the explicit details over the generic
 * sentence.
 */
#include "platform/keychain/PlatformError.h"

namespace signet {

QString PlatformError::localizedDescription() const {
    const QString description = userInfo_.value(kDescriptionKey).toString();
    if (!description.isEmpty()) {
        return description;
    }
    const QString generic = QStringLiteral("The operation couldn't be completed.");
    const QString reason = userInfo_.value(kFailureReasonKey).toString();
    if (!reason.isEmpty()) {
        return generic + QLatin1Char(' ') + reason;
    }
    // Example: domain "OSStatus" with code 5 and no details gives "The operation couldn't be
    // completed. (OSStatus error 5.)".
    return QStringLiteral("The operation couldn't be completed. (%1 error %2.)").arg(domain_).arg(code_);
}

} // namespace signet
