#pragma once

#include "uikit/ViewController.h"

#include <functional>
#include <QPoint>
#include <QVariantMap>
#include <vector>

class QStackedWidget;
class QWheelEvent;

namespace signet {

class PageControl;
class PageViewControllerDataSource;

enum class PageTransitionStyle { PageCurl, Scroll };
enum class PageNavigationOrientation { Horizontal, Vertical };
enum class PageNavigationDirection { Forward, Reverse };

// Shows one page at a time; the data source says which pages lie before and after. The user moves
// with a horizontal drag of the mouse, the mouse wheel, the Left and Right keys wherever the focus
// is in the pager, or the page dots.
class PageViewController : public ViewController {
    Q_OBJECT
public:
    PageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                       QVariantMap options = {});
    ~PageViewController() override;

    [[nodiscard]] PageTransitionStyle transitionStyle() const { return style_; }
    [[nodiscard]] PageNavigationOrientation navigationOrientation() const { return orientation_; }
    [[nodiscard]] QVariantMap options() const { return options_; }

    // Not owned.
    void setDataSource(PageViewControllerDataSource* dataSource) { dataSource_ = dataSource; }
    [[nodiscard]] PageViewControllerDataSource* dataSource() const { return dataSource_; }

    // The pages shown (one for these styles); they stay owned by the caller.
    void setViewControllers(const std::vector<ViewController*>& pages, PageNavigationDirection direction,
                            bool animated, std::function<void(bool)> completion = {});
    [[nodiscard]] std::vector<ViewController*> viewControllers() const;

    // Moves as a swipe does; false when the data source has no page there.
    bool goToNextPage();
    bool goToPreviousPage();
    // Moves to the page at that index of the dots, walking the data source from the page shown;
    // false when it has no page there.
    bool goToPage(int index);

    PageControl& pageControl();

protected:
    void loadView() override;
    [[nodiscard]] std::vector<ViewController*> appearanceChildren() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPage(ViewController* page, bool animated);
    void refreshDots(int delta);
    bool step(int delta);
    bool handleWheel(const QWheelEvent& event);

    PageTransitionStyle style_;
    PageNavigationOrientation orientation_;
    QVariantMap options_;
    PageViewControllerDataSource* dataSource_ = nullptr;
    QPointer<ViewController> current_;
    QStackedWidget* content_ = nullptr;
    PageControl* dots_ = nullptr;
    QPoint pressPosition_;
    bool pressed_ = false;
    int wheelTravel_ = 0;
};

} // namespace signet
