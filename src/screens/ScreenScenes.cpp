/*
 * Registers each screen with SceneRegistry as a factory under a board and a scene name.
 * registerScene adds a named scene to a board; registerInitialScene makes the screen its board's
 * starting scene. The scanner, the type chooser, the administration tabs and the tip jar are named
 * scenes on the Main board, while Authenticate, FoundIdentityOnInstall and SelfDismissingNag are
 * boards that open on their screen. The identity administration scenes are registered along the
 * way.
 */
#include "screens/ScreenScenes.h"

#include "screens/identity/FoundIdentityOnInstallViewController.h"
#include "screens/identity/IdentityAdminScenes.h"
#include "screens/identity/IdentityAdminTabBarController.h"
#include "screens/identity/NewIDTypeChooserViewController.h"
#include "screens/SceneNames.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "screens/signin/SelfDismissingNagViewController.h"
#include "screens/tipjar/TipJarViewController.h"
#include "uikit/SceneRegistry.h"

namespace signet {

namespace {

template <typename Screen> SceneRegistry::Factory make() {
    // Each call makes a new, default-constructed screen, owned by the caller through the
    // unique_ptr.
    return [] {
        return std::make_unique<Screen>();
    };
}

QString name(const char* text) {
    // Turns one of the Latin-1 name constants into a QString for the registry.
    return QLatin1String(text);
}

} // namespace

void registerScreenScenes() {
    using namespace SceneNames;
    SceneRegistry::registerScene(name(mainBoard), name(scanner), make<QRScannerViewController>());
    SceneRegistry::registerScene(name(mainBoard), name(identityTypeChooser),
                                 make<NewIDTypeChooserViewController>());
    SceneRegistry::registerInitialScene(name(authenticateBoard), QStringLiteral("AuthenticateViewController"),
                                        make<AuthenticateViewController>());
    SceneRegistry::registerInitialScene(name(foundIdentityOnInstallBoard),
                                        QStringLiteral("FoundIdentityOnInstallViewController"),
                                        make<FoundIdentityOnInstallViewController>());
    // The scanner's settings button opens the administration tabs by this name.
    SceneRegistry::registerScene(name(mainBoard), QStringLiteral("IdentityAdminTabBarController"),
                                 make<IdentityAdminTabBarController>());
    registerIdentityAdminScenes();
    // The scanner's tip-jar button opens it by this name.
    SceneRegistry::registerScene(name(mainBoard), QStringLiteral("TipJarViewController"),
                                 make<TipJarViewController>());
    // This board's name is given literally; SceneNames has no entry for it.
    SceneRegistry::registerInitialScene(QStringLiteral("SelfDismissingNag"),
                                        QStringLiteral("SelfDismissingNagViewController"),
                                        make<SelfDismissingNagViewController>());
}

} // namespace signet
