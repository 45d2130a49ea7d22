/*
 * Picks the bundle a key is read from and asks it for the localized string, with an empty default;
 * the two-argument form supplies the main bundle and the bundle found by the application
 * identifier.
 */
#include "shared/LocalizedTexts_p.h"

#include "platform/runtime/Bundle.h"
#include "shared/ProcessConstants.h"

namespace signet::Texts {

QString lookUpText(const QString& key, TextForm form, const Bundle& mainBundle,
                   const Bundle* applicationBundle) {
    // A null applicationBundle sends reply errors to mainBundle as well.
    const Bundle& bundle =
        form == TextForm::ReplyError && applicationBundle ? *applicationBundle : mainBundle;
    return bundle.localizedString(key, QString());
}

QString lookUpText(const QString& key, TextForm form) {
    return lookUpText(key, form, Bundle::main(),
                      Bundle::withIdentifier(QString::fromLatin1(kApplicationBundleIdentifier)));
}

} // namespace signet::Texts
