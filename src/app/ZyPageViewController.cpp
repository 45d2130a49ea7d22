/*
 * Adds the theme's primary colour as the background of the page view controller's view. Everything
 * else is left to the base class.
 */
#include "app/ZyPageViewController.h"

#include "app/Theme.h"
#include "uikit/ViewStyle.h"

namespace signet {

ZyPageViewController::ZyPageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                                           QVariantMap options)
    : PageViewController(style, orientation, std::move(options)) {}

void ZyPageViewController::viewDidLoad() {
    PageViewController::viewDidLoad();
    setBackgroundColor(*view(), themePrimaryColor());
}

} // namespace signet
