#include "app/ZyPageViewController.h"

#include "app/Theme.h"
#include "platform/ui/ViewStyle.h"

namespace signet {

ZyPageViewController::ZyPageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                                           QVariantMap options)
    : PageViewController(style, orientation, std::move(options)) {}

void ZyPageViewController::viewDidLoad() {
    PageViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
}

} // namespace signet
