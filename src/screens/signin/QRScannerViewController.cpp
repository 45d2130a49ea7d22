#include "screens/signin/QRScannerViewController.h"

namespace signet {

QRScannerViewController::QRScannerViewController() = default;

void QRScannerViewController::viewDidLoad() {
    ZySQRLBaseViewController::viewDidLoad();
    setTitle(QStringLiteral("Scan"));
}

} // namespace signet
