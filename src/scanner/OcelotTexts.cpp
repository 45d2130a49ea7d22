/*
 * Looks up the scanner's texts, first in the library's own bundle, which is registered on first
 * use with its resources under ":/ocelot/", then in the main bundle. Each of the three fixed texts
 * is looked up once and kept for the rest of the program, so later language changes do not reach
 * them.
 */
#include "scanner/OcelotTexts_p.h"

#include "platform/runtime/Bundle.h"

namespace ocelot {

namespace {

const QString kBundleIdentifier = QStringLiteral("com.brackenmoor.Ocelot");

signet::Bundle* ownBundle() {
    // The static initializer runs once; it registers the bundle only if none with this identifier
    // exists yet.
    static const bool registered = [] {
        if (!signet::Bundle::withIdentifier(kBundleIdentifier))
            signet::Bundle::registerBundle(
                std::make_shared<signet::Bundle>(kBundleIdentifier, QStringLiteral(":/ocelot/")));
        return true;
    }();
    Q_UNUSED(registered);
    return signet::Bundle::withIdentifier(kBundleIdentifier);
}

} // namespace

QString OcelotTexts::localized(const QString& key) {
    if (auto* bundle = ownBundle()) {
        const QString text = bundle->localizedString(key);
        // A result equal to the key counts as a miss, and the main bundle is asked instead.
        if (text != key)
            return text;
    }
    return signet::Bundle::main().localizedString(key);
}

const QString& OcelotTexts::error() {
    static const QString text = localized(QStringLiteral("ERROR"));
    return text;
}

const QString& OcelotTexts::cameraAccessDeniedMessage() {
    static const QString text = localized(QStringLiteral("CAMERAACCESDENIEDMESSAGECATALYST"));
    return text;
}

const QString& OcelotTexts::goMessage() {
    static const QString text = localized(QStringLiteral("GOMESSAGE"));
    return text;
}

} // namespace ocelot
