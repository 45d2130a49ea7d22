/*
 * Passes style, orientation and options straight to PageViewController, and once the base class
 * has loaded the view, paints its background in the theme's primary colour.
 */
#include "widgets/ZyPageViewController.h"

#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

namespace signet {

ZyPageViewController::ZyPageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                                           QVariantMap options)
    : PageViewController(style, orientation, std::move(options)) {}

void ZyPageViewController::viewDidLoad() {
    PageViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
}

} // namespace signet
