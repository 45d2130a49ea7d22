/*
 * Tests PageViewController against a list-backed data source: moving forward and back by method
 * and by a drag, the page control's count and current dot, the load and appearance calls on each
 * page, and that pages owned by the source outlive the pager. A second test checks that a pager
 * with no pages shows no dots and cannot move.
 */
#include "RecordingViewController.h"

#include "uikit/PageControl.h"
#include "uikit/PageViewController.h"
#include "uikit/PageViewControllerDataSource.h"

#include <QTest>

using namespace signet;
using signet::testing::RecordingViewController;

namespace {

// Pages in a list, as a pager that is its own data source keeps them.
class ListSource : public PageViewControllerDataSource {
public:
    // The source owns the pages; the pager is handed only raw pointers to them.
    std::vector<std::unique_ptr<ViewController>> pages;

    // Linear search by address; -1 for a page not in the list.
    int indexOf(ViewController& page) const {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].get() == &page)
                return static_cast<int>(i);
        return -1;
    }
    ViewController* viewControllerBefore(PageViewController&, ViewController& page) override {
        const int i = indexOf(page);
        // Null for the first page, and for an unknown page, since -1 fails i > 0.
        return i > 0 ? pages[static_cast<std::size_t>(i - 1)].get() : nullptr;
    }
    ViewController* viewControllerAfter(PageViewController&, ViewController& page) override {
        const int i = indexOf(page);
        // Null for the last page and for an unknown page.
        return i >= 0 && i + 1 < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(i + 1)].get()
                                                                : nullptr;
    }
    // The count the page control shows as its number of pages, 2 in the first test.
    int presentationCount(PageViewController&) override { return static_cast<int>(pages.size()); }
};

} // namespace

class PageViewControllerTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();

private Q_SLOTS:
    void pagesMoveThroughTheDataSource() {
        ListSource source;
        for (const char* name : {"p1", "p2"})
            source.pages.push_back(
                std::make_unique<RecordingViewController>(QString::fromLatin1(name), journal));
        auto pager = std::make_unique<PageViewController>(PageTransitionStyle::Scroll,
                                                          PageNavigationOrientation::Horizontal);
        pager->setDataSource(&source);
        pager->view()->resize(300, 400);
        pager->view()->show();
        // Showing p1 loads it and makes it appear; p2 is not loaded until the pager moves to it.
        pager->setViewControllers({source.pages[0].get()}, PageNavigationDirection::Forward, true);
        QCOMPARE(pager->pageControl().numberOfPages(), 2);
        QCOMPARE(pager->pageControl().currentPage(), 0);
        QCOMPARE(*journal, (QStringList{"p1.load", "p1.willAppear", "p1.didAppear"}));

        // On the first page the data source returns null, so going back returns false.
        QVERIFY(!pager->goToPreviousPage());
        journal->clear();
        QVERIFY(pager->goToNextPage());
        QCOMPARE(pager->viewControllers().front(), source.pages[1].get());
        QCOMPARE(pager->pageControl().currentPage(), 1);
        QCOMPARE(*journal, (QStringList{"p1.willDisappear", "p2.load", "p2.willAppear", "p1.didDisappear",
                                        "p2.didAppear"}));
        // p2 is the last page, so going forward returns false.
        QVERIFY(!pager->goToNextPage());

        // A horizontal drag to the right goes back.
        QWidget* page = source.pages[1]->view();
        // A 150-pixel drag to the right on the shown page counts as a swipe back to p1.
        QTest::mousePress(page, Qt::LeftButton, {}, QPoint(50, 100));
        QTest::mouseMove(page, QPoint(200, 100));
        QTest::mouseRelease(page, Qt::LeftButton, {}, QPoint(200, 100));
        QCOMPARE(pager->viewControllers().front(), source.pages[0].get());

        // The pages belong to the source: they outlive the pager, with their views.
        pager.reset();
        QVERIFY(source.pages[0]->isViewLoaded());
        // Destroying the pager detaches p1 from it but leaves its loaded view in place.
        QCOMPARE(source.pages[0]->parentViewController(), nullptr);
    }

    void anEmptyPagerShowsNoPageAndNoDots() {
        ListSource source;
        PageViewController pager(PageTransitionStyle::Scroll, PageNavigationOrientation::Horizontal);
        pager.setDataSource(&source);
        pager.view()->show();
        pager.setViewControllers({}, PageNavigationDirection::Forward, false);
        QVERIFY(pager.viewControllers().empty());
        // With an empty data source the dot row is hidden and no move is possible.
        QVERIFY(!pager.pageControl().isVisible());
        QVERIFY(!pager.goToNextPage());
    }
};

QTEST_MAIN(PageViewControllerTest)
#include "PageViewControllerTest.moc"
