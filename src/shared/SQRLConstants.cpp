/*
 * Builds the version text from two main-bundle Info values, returning an empty string as soon as
 * either value is not held as a QString.
 */
#include "shared/SQRLConstants.h"

#include "platform/runtime/Bundle.h"

#include <any>

namespace signet::SQRLConstants {

namespace {

// any_cast on a pointer gives null, without throwing, when the value is empty or holds another
// type.
const QString* text(const std::any& value) {
    return std::any_cast<QString>(&value);
}

} // namespace

QString versionString() {
    const std::any build = Bundle::main().infoValue(QStringLiteral("CFBundleVersion"));
    const QString* buildText = text(build);
    if (!buildText)
        return {};
    const std::any shortVersion = Bundle::main().infoValue(QStringLiteral("CFBundleShortVersionString"));
    const QString* shortText = text(shortVersion);
    if (!shortText)
        return {};
    return QStringLiteral(" %1 (%2)").arg(*shortText, *buildText);
}

} // namespace signet::SQRLConstants
