/*
 * Shows the online scene, and its detail text depends on the connection kind passed in at
 * construction. The text is chosen when the view loads, not when the controller is constructed.
 */
#include "app/OnNetworkViewController.h"

#include "app/ShellMessage_p.h"

namespace signet {

OnNetworkViewController::OnNetworkViewController(Connection connection)
    : connection_(connection) {
    // Q_ASSERT checks only in debug builds, so a release build accepts any other value.
    Q_ASSERT(connection == Connection::Wifi || connection == Connection::Cellular);
}

void OnNetworkViewController::viewDidLoad() {
    ZyBaseViewController::viewDidLoad();
    // Any value other than Cellular gets the Wi-Fi or wired text.
    const QString detail = connection_ == Connection::Cellular
                               ? tr("Signet reaches the network through a mobile connection.")
                               : tr("Signet reaches the network through Wi-Fi or a wired connection.");
    showShellMessage(*this, QStringLiteral("onNetwork"), tr("Online"), detail);
}

} // namespace signet
