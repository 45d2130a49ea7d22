#pragma once

namespace signet {

class PageViewController;
class ViewController;

// Supplies the pages around a page. The data source owns its pages; the page view controller only
// shows them. A count of 0 shows no page dots.
class PageViewControllerDataSource {
public:
    virtual ~PageViewControllerDataSource() = default;
    virtual ViewController* viewControllerBefore(PageViewController& pager, ViewController& page) = 0;
    virtual ViewController* viewControllerAfter(PageViewController& pager, ViewController& page) = 0;
    virtual int presentationCount(PageViewController& pager) {
        static_cast<void>(pager);
        return 0;
    }
    virtual int presentationIndex(PageViewController& pager) {
        static_cast<void>(pager);
        return 0;
    }
};

} // namespace signet
