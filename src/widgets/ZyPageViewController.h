#pragma once

#include "uikit/PageViewController.h"

namespace signet {

// A page view controller on the theme's primary colour.
class ZyPageViewController : public PageViewController {
    Q_OBJECT
public:
    ZyPageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                         QVariantMap options = {});

protected:
    void viewDidLoad() override;
};

} // namespace signet
