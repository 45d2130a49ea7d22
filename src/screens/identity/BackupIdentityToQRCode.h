#pragma once

#include "widgets/ZyBaseViewController.h"

#include <QPointer>

namespace signet {

class AspectFitImageView;

// The identity as a QR code, in the image view the administration screen shares with the backup
// page.
class BackupIdentityToQRCode : public ZyBaseViewController {
    Q_OBJECT
public:
    BackupIdentityToQRCode();

    QPointer<AspectFitImageView> qrImageView;

    // Places the image view in the tab's column, centred.
    void layoutQRImage();
};

} // namespace signet
