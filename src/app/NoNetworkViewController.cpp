/*
 * Builds the shell's offline screen and registers the shell's three built-in scenes on the "Main"
 * board. The offline screen copies the client's identity list when it is constructed, then fills
 * its view with a title and detail through the shared shell message helper. Scenes are registered
 * as factories, so every lookup by name makes a new controller.
 */
#include "app/NoNetworkViewController.h"

#include "app/OnNetworkViewController.h"
#include "app/ShellMessage_p.h"
#include "keeping/Client.h"
#include "screens/SceneNames.h"
#include "uikit/SceneRegistry.h"

namespace signet {

NoNetworkViewController::NoNetworkViewController()
    : insecureStorage_(Client::shared().insecureStorage()) {}

void NoNetworkViewController::viewDidLoad() {
    ZyBaseViewController::viewDidLoad();
    // The name "noNetwork" gives the labels the object names "noNetworkTitle" and
    // "noNetworkDetail".
    showShellMessage(*this, QStringLiteral("noNetwork"), tr("No Network"),
                     tr("Signet needs a network connection to sign you in. This screen goes away by "
                        "itself when the network is back."));
}

// Each lambda runs on every lookup, so two lookups of "OnWifi" give two separate controllers.
void registerShellScenes() {
    const QString board = QLatin1String(SceneNames::mainBoard);
    SceneRegistry::registerScene(board, QLatin1String(SceneNames::noNetwork),
                                 [] { return std::make_unique<NoNetworkViewController>(); });
    SceneRegistry::registerScene(board, QLatin1String(SceneNames::onWifi),
                                 [] { return std::make_unique<OnNetworkViewController>(Connection::Wifi); });
    SceneRegistry::registerScene(board, QLatin1String(SceneNames::onCellular), [] {
        return std::make_unique<OnNetworkViewController>(Connection::Cellular);
    });
}

} // namespace signet
