#pragma once

#include "screens/identity/ZyOnboardingPageViewPageViewController.h"
#include "uikit/PageViewController.h"
#include "uikit/PageViewControllerDataSource.h"

#include <memory>
#include <vector>

namespace signet {

// The first-run help: a pager over its own list of pages, with page dots. It hides the bar of
// the navigation stack it is pushed on; a page's button pops it.
class ZyOnboardingPageViewController : public PageViewController, public PageViewControllerDataSource {
    Q_OBJECT
public:
    ZyOnboardingPageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                                   QVariantMap options = {});
    ~ZyOnboardingPageViewController() override;

    // Filled by the creator before the pager is shown.
    std::vector<std::unique_ptr<ZyOnboardingPageViewPageViewController>> pageStack;

    ViewController* viewControllerBefore(PageViewController& pager, ViewController& page) override;
    ViewController* viewControllerAfter(PageViewController& pager, ViewController& page) override;
    int presentationCount(PageViewController& pager) override;
    int presentationIndex(PageViewController& pager) override;

protected:
    void viewDidLoad() override;

private:
    [[nodiscard]] int indexOf(const ViewController& page) const;
};

} // namespace signet
