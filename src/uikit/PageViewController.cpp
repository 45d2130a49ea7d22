/*
 * Shows one page at a time from a data source and moves between pages through dots, swipes, the
 * wheel and arrow keys. The current page is held as an unowned child. showPage swaps it in the
 * stacked widget between appearance calls, and step walks the data source delta pages forward or
 * back and shows where it lands. The dots take their count and index from the data source when
 * pages are set, and move by delta after each step. An application-wide event filter, installed
 * when the view loads, catches input aimed inside this view.
 */
#include "uikit/PageViewController.h"

#include "uikit/PageControl.h"
#include "uikit/PageViewControllerDataSource.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace signet {

namespace {

constexpr int kSwipeDistance = 60;
// One notch of a mouse wheel; a touchpad's small steps add up to it.
constexpr int kWheelStep = 120;

// A drag on a slider or scroll bar moves that control, not the pages.
bool dragsItself(const QWidget* widget) {
    // Walks up from the widget through its parents, so a press on any child of a slider counts
    // too.
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const QAbstractSlider*>(widget))
            return true;
    return false;
}

} // namespace

PageViewController::PageViewController(PageTransitionStyle style, PageNavigationOrientation orientation,
                                       QVariantMap options)
    : style_(style)
    , orientation_(orientation)
    , options_(std::move(options)) {}

PageViewController::~PageViewController() {
    // The pages belong to the data source: their views leave with them.
    if (current_) {
        if (QWidget* pageView = current_->viewIfLoaded()) {
            // Unparenting keeps the current page's view from being deleted along with this
            // controller's view.
            pageView->hide();
            pageView->setParent(nullptr);
        }
        removeUnownedChild(current_.data());
    }
}

void PageViewController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_ = new QStackedWidget(view);
    dots_ = new PageControl(view);
    dots_->setObjectName(QStringLiteral("pageControl"));
    // The dots start empty, which hides them until pages are set.
    dots_->setNumberOfPages(0);
    layout->addWidget(content_, 1);
    layout->addWidget(dots_);
    connect(dots_, &PageControl::nextRequested, this, &PageViewController::goToNextPage);
    connect(dots_, &PageControl::previousRequested, this, &PageViewController::goToPreviousPage);
    connect(dots_, &PageControl::pageRequested, this, &PageViewController::goToPage);
    // Lets the page view itself take focus, so arrow keys reach the filter as events inside this
    // view.
    view->setFocusPolicy(Qt::StrongFocus);
    setView(view);
    // Filters the events of every object in the application, so presses on child widgets are seen
    // before those widgets handle them.
    qApp->installEventFilter(this);
    // A page set before the view loaded is added now.
    if (current_)
        content_->setCurrentIndex(content_->addWidget(current_->view()));
}

PageControl& PageViewController::pageControl() {
    view();
    return *dots_;
}

std::vector<ViewController*> PageViewController::viewControllers() const {
    if (current_)
        return {current_.data()};
    return {};
}

std::vector<ViewController*> PageViewController::appearanceChildren() const {
    return viewControllers();
}

void PageViewController::setViewControllers(const std::vector<ViewController*>& pages,
                                            PageNavigationDirection, bool animated,
                                            std::function<void(bool)> completion) {
    // Accepts zero or one page; the direction is ignored, and the completion is called at once
    // with true.
    Q_ASSERT(pages.size() <= 1);
    showPage(pages.empty() ? nullptr : pages.front(), animated);
    // Delta 0 reloads the count and the index from the data source.
    refreshDots(0);
    if (completion)
        completion(true);
}

bool PageViewController::goToNextPage() {
    return step(+1);
}

bool PageViewController::goToPreviousPage() {
    return step(-1);
}

bool PageViewController::goToPage(int index) {
    if (!dots_)
        return false;
    // Turns an absolute dot into a relative step; e.g. dot 4 from dot 1 is step(3).
    return step(index - dots_->currentPage());
}

// The pages in between are asked for but not shown.
bool PageViewController::step(int delta) {
    if (!current_ || !dataSource_ || delta == 0)
        return false;
    ViewController* target = current_.data();
    // Asks the data source once per step and stops at the first null, in which case nothing
    // changes and false is returned; e.g. delta 3 fails when only one page follows.
    for (int i = 0; i < qAbs(delta) && target; ++i)
        target = delta > 0 ? dataSource_->viewControllerAfter(*this, *target)
                           : dataSource_->viewControllerBefore(*this, *target);
    if (!target)
        return false;
    showPage(target, true);
    // The dots move by the same delta without asking the data source again.
    refreshDots(delta);
    return true;
}

void PageViewController::refreshDots(int delta) {
    if (!dots_)
        return;
    if (delta == 0) {
        const int count = dataSource_ ? dataSource_->presentationCount(*this) : 0;
        dots_->setNumberOfPages(count);
        dots_->setCurrentPage(dataSource_ && count > 0 ? dataSource_->presentationIndex(*this) : 0);
    } else {
        // setCurrentPage clamps, so a step past the dot count stays on the last dot.
        dots_->setCurrentPage(dots_->currentPage() + delta);
    }
}

void PageViewController::showPage(ViewController* page, bool animated) {
    ViewController* old = current_.data();
    if (old == page)
        return;
    // Appearance calls run only while this controller is on screen and its view is loaded.
    const bool appeared = isAppeared() && isViewLoaded();
    if (appeared) {
        beginAppearanceTransition(old, false, animated);
        beginAppearanceTransition(page, true, animated);
    }
    current_ = page;
    if (page) {
        // The page joins as an unowned child of this controller.
        addUnownedChild(page);
        if (content_) {
            QWidget* pageView = page->view();
            if (content_->indexOf(pageView) < 0)
                content_->addWidget(pageView);
            content_->setCurrentWidget(pageView);
        }
    }
    if (old) {
        if (QWidget* oldView = old->viewIfLoaded(); oldView && content_ && content_->indexOf(oldView) >= 0) {
            // The old view is taken out of the stacked widget and unparented, so only the current
            // page's view stays there and the old one is not deleted with this view.
            content_->removeWidget(oldView);
            oldView->hide();
            oldView->setParent(nullptr);
        }
        removeUnownedChild(old);
    }
    if (appeared) {
        endAppearanceTransition(old);
        endAppearanceTransition(page);
    }
}

// Wheel up or left is back, down or right is on, one page per notch.
bool PageViewController::handleWheel(const QWheelEvent& event) {
    const QPoint angle = event.angleDelta();
    // Only the larger axis counts, and travel adds up until a full notch; e.g. touchpad steps of
    // 40, 40 and 40 reach 120 and turn one page, and positive travel goes back.
    wheelTravel_ += qAbs(angle.x()) > qAbs(angle.y()) ? angle.x() : angle.y();
    if (qAbs(wheelTravel_) < kWheelStep)
        return false;
    const bool back = wheelTravel_ > 0;
    // Reset after each turn, so one notch turns exactly one page; travel in the opposite direction
    // partway simply subtracts.
    wheelTravel_ = 0;
    return back ? goToPreviousPage() : goToNextPage();
}

bool PageViewController::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Every event of the application passes here; only presses, releases, the wheel and keys
    // matter.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::KeyPress &&
        type != QEvent::Wheel)
        return ViewController::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* root = viewIfLoaded();
    // Inside means the target is the view itself or one of its descendants; events for other
    // widgets pass on untouched.
    const bool inside = widget && root && (widget == root || root->isAncestorOf(widget));
    // All input handling applies to horizontal orientation only; a vertical controller passes
    // every event on.
    if (inside && orientation_ == PageNavigationOrientation::Horizontal) {
        switch (type) {
        case QEvent::MouseButtonPress:
            pressPosition_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // A press on a slider starts no swipe, though its position is still stored.
            pressed_ = !dragsItself(widget);
            break;
        case QEvent::MouseButtonRelease:
            if (pressed_) {
                pressed_ = false;
                const QPoint delta =
                    static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - pressPosition_;
                // A swipe needs at least 60 pixels across, and more across than down; e.g. (-80,
                // 30) goes to the next page, while (-80, 90) does nothing.
                if (qAbs(delta.x()) >= kSwipeDistance && qAbs(delta.x()) > qAbs(delta.y())) {
                    if (delta.x() < 0)
                        goToNextPage();
                    else
                        goToPreviousPage();
                }
            }
            break;
        case QEvent::Wheel:
            // Taken here whole, so it is not counted again as it passes up to the parents.
            handleWheel(*static_cast<QWheelEvent*>(event));
            // Returning true ends delivery even when no page turned, so a widget inside this view
            // never receives the wheel.
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // An arrow key is consumed only if it turned a page; at either end it goes on to the
            // focused widget.
            if (key == Qt::Key_Right && goToNextPage())
                return true;
            if (key == Qt::Key_Left && goToPreviousPage())
                return true;
            break;
        }
        default:
            break;
        }
    }
    // Presses and releases are never consumed, so the widget they target still gets them.
    return ViewController::eventFilter(watched, event);
}

} // namespace signet
