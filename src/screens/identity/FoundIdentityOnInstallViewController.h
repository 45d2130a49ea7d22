#pragma once

#include "app/ZySQRLBaseViewController.h"

namespace signet {

// Shown on a first launch that finds identities already stored: keep them or delete them.
class FoundIdentityOnInstallViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    FoundIdentityOnInstallViewController();

protected:
    void viewDidLoad() override;
};

} // namespace signet
