/*
 * Picks the first screen from the first-run preference and from whether a default identity is
 * stored, reading the identity afresh at each check. It also walks navigation, tabs and
 * presentations down to the screen that is really on top.
 */
#include "app/InitialVCChooser.h"

#include "keeping/Client.h"
#include "platform/runtime/Logger.h"
#include "screens/identity/Onboarding.h"
#include "screens/SceneNames.h"
#include "uikit/NavigationController.h"
#include "uikit/SceneRegistry.h"
#include "uikit/TabBarController.h"

namespace signet {

namespace {

bool hasDefaultIdentity() {
    return Client::shared().insecureStorage().defaultIdentity().has_value();
}

} // namespace

const Logger& InitialVCChooser::log() {
    // A function-local static, built once on first use.
    static const Logger logger("InitialVCChooser");
    return logger;
}

std::unique_ptr<ViewController> InitialVCChooser::initialViewController(bool forURL) {
    log().info(QStringLiteral("Choosing which VC to Open"));
    // The preference is set before the identity check. Every later call skips this branch, even if
    // the found-identity screen is never shown.
    if (!Onboarding::boolValue(Onboarding::BoolDefaultKey::hasRunBefore)) {
        log().info(QStringLiteral("First APP run Ever"));
        Onboarding::set(true, Onboarding::BoolDefaultKey::hasRunBefore);
        if (hasDefaultIdentity()) {
            log().info(QStringLiteral("Found existing ID in icloud"));
            return SceneRegistry::instantiateInitial(QLatin1String(SceneNames::foundIdentityOnInstallBoard));
        }
    }
    // A first run without an identity falls through to here. Example: first run with no identity
    // gives the identity-type chooser; a later run with an identity and forURL false gives the
    // scanner.
    if (!hasDefaultIdentity()) {
        log().info(QStringLiteral("Prompting user to Create an identity as non is present"));
        return SceneRegistry::instantiate(QLatin1String(SceneNames::mainBoard),
                                          QLatin1String(SceneNames::identityTypeChooser));
    }
    if (forURL) {
        log().info(QStringLiteral("Opening in response to a URL Open - Authenticate"));
        return SceneRegistry::instantiateInitial(QLatin1String(SceneNames::authenticateBoard));
    }
    log().info(QStringLiteral("Simple Open Launch QR Scanner"));
    return SceneRegistry::instantiate(QLatin1String(SceneNames::mainBoard),
                                      QLatin1String(SceneNames::scanner));
}

ViewController* InitialVCChooser::topMostViewController(ViewController* controller) {
    if (!controller)
        return nullptr;
    // A navigation with no visible screen gives null through the recursion's first check.
    if (auto* navigation = qobject_cast<NavigationController*>(controller))
        return topMostViewController(navigation->visibleViewController());
    // Tabs with nothing selected fall through to the presentation check.
    if (auto* tabs = qobject_cast<TabBarController*>(controller); tabs && tabs->selectedViewController())
        return topMostViewController(tabs->selectedViewController());
    // A controller that reports itself as presented is not followed, which would recurse without
    // end.
    if (ViewController* presented = controller->presentedViewController();
        presented && presented != controller)
        return topMostViewController(presented);
    return controller;
}

} // namespace signet
