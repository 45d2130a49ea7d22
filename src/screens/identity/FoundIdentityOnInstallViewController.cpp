#include "screens/identity/FoundIdentityOnInstallViewController.h"

namespace signet {

FoundIdentityOnInstallViewController::FoundIdentityOnInstallViewController() = default;

void FoundIdentityOnInstallViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("Identity Found"));
}

} // namespace signet
