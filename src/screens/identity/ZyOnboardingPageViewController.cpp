/*
 * Serves its own onboarding pages as the pager's data source. Neighbours are found by position in
 * pageStack, so paging runs front to back and stops at both ends. Loading the view hides the
 * navigation bar, applies the theme background and shows the first page. pageStack must therefore
 * be filled before the view loads, or the pager starts with no page.
 */
#include "screens/identity/ZyOnboardingPageViewController.h"

#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"
#include "widgets/Theme.h"

namespace signet {

ZyOnboardingPageViewController::ZyOnboardingPageViewController(PageTransitionStyle style,
                                                               PageNavigationOrientation orientation,
                                                               QVariantMap options)
    : PageViewController(style, orientation, std::move(options)) {}

ZyOnboardingPageViewController::~ZyOnboardingPageViewController() = default;

void ZyOnboardingPageViewController::viewDidLoad() {
    PageViewController::viewDidLoad();
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true, false);
    setBackgroundColor(*view(), themePrimaryColor());
    setDataSource(this);
    // An empty pageStack leaves the pager without a page, and pages added after loading are not
    // put on screen by this step.
    if (!pageStack.empty())
        setViewControllers({pageStack.front().get()}, PageNavigationDirection::Forward, true);
}

// Linear search by object identity. A page not in pageStack gives -1, which both neighbour lookups
// turn into nullptr.
int ZyOnboardingPageViewController::indexOf(const ViewController& page) const {
    for (std::size_t i = 0; i < pageStack.size(); ++i)
        if (pageStack[i].get() == &page)
            return static_cast<int>(i);
    return -1;
}

ViewController* ZyOnboardingPageViewController::viewControllerBefore(PageViewController&,
                                                                     ViewController& page) {
    const int index = indexOf(page);
    return index > 0 ? pageStack[static_cast<std::size_t>(index - 1)].get() : nullptr;
}

ViewController* ZyOnboardingPageViewController::viewControllerAfter(PageViewController&,
                                                                    ViewController& page) {
    const int index = indexOf(page);
    // With three pages, index 2 gives 2 + 1 >= 3, so the last page has no next page and paging
    // stops there.
    if (index < 0 || index + 1 >= static_cast<int>(pageStack.size()))
        return nullptr;
    return pageStack[static_cast<std::size_t>(index + 1)].get();
}

int ZyOnboardingPageViewController::presentationCount(PageViewController&) {
    return static_cast<int>(pageStack.size());
}

int ZyOnboardingPageViewController::presentationIndex(PageViewController&) {
    // The dots mark the first page as current, matching the page set in viewDidLoad.
    return 0;
}

} // namespace signet
