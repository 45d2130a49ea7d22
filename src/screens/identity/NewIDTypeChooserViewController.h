#pragma once

#include "app/ZySQRLBaseViewController.h"

namespace signet {

// The first screen of a device without a stored identity: import one or generate a new one.
class NewIDTypeChooserViewController : public ZySQRLBaseViewController {
    Q_OBJECT
public:
    NewIDTypeChooserViewController();

protected:
    void viewDidLoad() override;
};

} // namespace signet
