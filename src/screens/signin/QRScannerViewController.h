#pragma once

#include "app/ZySQRLBaseViewController.h"

namespace signet {

// The home screen with an identity: scans a code and routes it to an identity import or a login.
class QRScannerViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    QRScannerViewController();

protected:
    void viewDidLoad() override;
};

} // namespace signet
