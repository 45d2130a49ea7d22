/*
 * Resolves the bundle on every call: the application's bundle when it is found by identifier,
 * otherwise the main bundle.
 */
#include "screens/tipjar/TipJarTexts_p.h"

#include "platform/runtime/Bundle.h"
#include "shared/ProcessConstants.h"

namespace signet {

QString tipJarText(const QString& key) {
    const Bundle* application = Bundle::withIdentifier(QString::fromLatin1(kApplicationBundleIdentifier));
    return (application ? *application : Bundle::main()).localizedString(key, QString());
}

} // namespace signet
