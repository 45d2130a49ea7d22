#pragma once

#include "widgets/ZyBaseViewController.h"

namespace signet {

// A base screen in the theme's primary colour.
class ZySQRLBaseViewController : public ZyBaseViewController {
    Q_OBJECT
public:
    ZySQRLBaseViewController();

protected:
    void viewDidLoad() override;
};

} // namespace signet
