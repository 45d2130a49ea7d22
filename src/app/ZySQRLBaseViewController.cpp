/*
 * Paints the theme's primary colour behind every screen that derives from this base.
 */
#include "app/ZySQRLBaseViewController.h"

#include "app/Theme.h"
#include "uikit/ViewStyle.h"

namespace signet {

ZySQRLBaseViewController::ZySQRLBaseViewController() = default;

void ZySQRLBaseViewController::viewDidLoad() {
    ZyBaseViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
}

} // namespace signet
