/*
 * Paints each screen's root view in the theme's primary colour once the base controller has
 * finished loading it.
 */
#include "widgets/ZySQRLBaseViewController.h"

#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

namespace signet {

ZySQRLBaseViewController::ZySQRLBaseViewController() = default;

void ZySQRLBaseViewController::viewDidLoad() {
    ZyBaseViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
}

} // namespace signet
