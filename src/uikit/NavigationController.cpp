/*
 * Keeps a stack of child screens and shows only the top one, in a stacked widget under a
 * NavigationBar. The stack holds QPointers, so screens deleted elsewhere drop out of
 * viewControllers and topViewController. Push, pop, popToRoot and setViewControllers change the
 * stack first, then call show, which runs the appearance calls, switches the view and refreshes
 * the bar. Removed screens are detached with removeChild and handed to releaseLater. Screens may
 * be pushed before the view loads: loadView then shows the current top, and until then show
 * changes nothing on screen.
 */
#include "uikit/NavigationController.h"

#include "uikit/LiveViewControllers_p.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationItem.h"

#include <QStackedWidget>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace signet {

namespace {
constexpr int kBarAnimationMs = 250;
}

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::unique_ptr<ViewController> root) {
    // A null root leaves the stack empty.
    if (root)
        pushViewController(std::move(root), false);
}

NavigationController::~NavigationController() = default;

void NavigationController::loadView() {
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The bar starts hidden if setNavigationBarHidden ran before the view loaded.
    bar_ = new NavigationBar(view);
    bar_->setObjectName(QStringLiteral("navigationBar"));
    bar_->setVisible(!barHidden_);
    content_ = new QStackedWidget(view);
    layout->addWidget(bar_);
    layout->addWidget(content_, 1);
    // The bar's back button pops with animation; a stack of one ignores it.
    connect(bar_, &NavigationBar::backRequested, this, [this] { popViewController(true); });
    setView(view);
    if (ViewController* top = topViewController())
        content_->setCurrentIndex(content_->addWidget(top->view()));
    refreshBar();
}

NavigationBar& NavigationController::navigationBar() {
    // Forces the view to load, so bar_ exists before it is dereferenced.
    view();
    return *bar_;
}

std::vector<ViewController*> NavigationController::viewControllers() const {
    return liveViewControllers(stack_);
}

ViewController* NavigationController::topViewController() const {
    // Scans from the end past deleted entries, so the top is the last live screen.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

ViewController* NavigationController::visibleViewController() const {
    if (ViewController* presented = presentedViewController())
        return presented;
    return topViewController();
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    // Only the top screen is told when this controller appears or disappears.
    if (ViewController* top = topViewController())
        return {top};
    return {};
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> controller, bool animated) {
    Q_ASSERT(controller);
    if (!controller)
        return;
    ViewController* oldTop = topViewController();
    // The old top is read before the new child is added, so show compares the right pair.
    ViewController* newTop = addChild(std::move(controller));
    stack_.emplace_back(newTop);
    show(oldTop, newTop, animated);
}

ViewController* NavigationController::popViewController(bool animated) {
    std::vector<ViewController*> current = viewControllers();
    // Counts only live screens, so a stack left with one live screen pops nothing.
    if (current.size() < 2)
        return nullptr;
    ViewController* oldTop = current.back();
    stack_.pop_back();
    show(oldTop, topViewController(), animated);
    // The old top is detached only after show has ended its disappearance, and its deletion waits
    // for the event loop so the returned pointer stays usable.
    releaseLater(removeChild(oldTop));
    return oldTop;
}

std::vector<ViewController*> NavigationController::popToRootViewController(bool animated) {
    std::vector<ViewController*> current = viewControllers();
    if (current.size() < 2)
        return {};
    ViewController* oldTop = current.back();
    std::vector<ViewController*> popped(current.begin() + 1, current.end());
    // Keeps only the first entry as the root; e.g. a stack A, B, C shows A and returns B and C.
    stack_.resize(1);
    show(oldTop, topViewController(), animated);
    for (ViewController* c : popped)
        releaseLater(removeChild(c));
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers,
                                              bool animated) {
    // The old screens and the old top are read before the stack is cleared; null entries in the
    // new list are skipped.
    std::vector<ViewController*> old = viewControllers();
    ViewController* oldTop = topViewController();
    stack_.clear();
    for (auto& c : controllers)
        if (c)
            stack_.emplace_back(addChild(std::move(c)));
    show(oldTop, topViewController(), animated);
    for (ViewController* c : old)
        releaseLater(removeChild(c));
}

void NavigationController::show(ViewController* oldTop, ViewController* newTop, bool animated) {
    // Nothing is switched before the view exists or when the top stays the same; the bar is still
    // refreshed, since the screens below the top decide the back button.
    if (!isViewLoaded() || oldTop == newTop) {
        if (isViewLoaded())
            refreshBar();
        return;
    }
    // Appearance calls run only while this controller is itself on screen; both begins come before
    // the views switch and both ends after, in the order the class promises.
    const bool appeared = isAppeared();
    if (appeared) {
        beginAppearanceTransition(oldTop, false, animated);
        beginAppearanceTransition(newTop, true, animated);
    }
    if (newTop) {
        QWidget* newView = newTop->view();
        // A view is added to the stacked widget the first time its screen becomes the top.
        if (content_->indexOf(newView) < 0)
            content_->addWidget(newView);
        content_->setCurrentWidget(newView);
    }
    if (oldTop && oldTop->viewIfLoaded()) {
        // The old top's view is hidden explicitly, whether or not it is still in the stacked
        // widget.
        oldTop->viewIfLoaded()->hide();
    }
    refreshBar();
    if (appeared) {
        endAppearanceTransition(oldTop);
        endAppearanceTransition(newTop);
    }
}

void NavigationController::refreshBar() {
    if (!bar_)
        return;
    std::vector<ViewController*> current = viewControllers();
    ViewController* top = current.empty() ? nullptr : current.back();
    // The back button takes the title of the screen just below the top, or Back when that title is
    // empty; e.g. a stack Inbox, Message shows Inbox.
    QString backTitle = QStringLiteral("Back");
    if (current.size() > 1 && !current[current.size() - 2]->navigationItem().title().isEmpty())
        backTitle = current[current.size() - 2]->navigationItem().title();
    bar_->showItem(top ? &top->navigationItem() : nullptr, current.size() > 1, backTitle);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    // Stored even before the view loads, so loadView can apply it.
    barHidden_ = hidden;
    if (!bar_)
        return;
    if (barAnimation_)
        barAnimation_->stop();
    // No animation when none is asked for or when the bar is already as requested; the bar is then
    // set straight to full height, which also undoes the partial height of an animation stopped
    // above.
    if (!animated || !bar_->isVisibleTo(view()) == hidden) {
        bar_->setFixedHeight(NavigationBar::barHeight);
        bar_->setVisible(!hidden);
        return;
    }
    // Slide the bar's height; the content follows through the layout.
    auto* animation = new QVariantAnimation(bar_);
    animation->setDuration(kBarAnimationMs);
    animation->setStartValue(hidden ? NavigationBar::barHeight : 0);
    animation->setEndValue(hidden ? 0 : NavigationBar::barHeight);
    // The bar starts at the start height and is made visible even when hiding, so the shrink can
    // be seen; e.g. hiding goes from 44 to 0 pixels over 250 ms.
    bar_->setFixedHeight(hidden ? NavigationBar::barHeight : 0);
    bar_->setVisible(true);
    connect(animation, &QVariantAnimation::valueChanged, bar_,
            [bar = bar_](const QVariant& value) { bar->setFixedHeight(value.toInt()); });
    connect(animation, &QVariantAnimation::finished, bar_, [bar = bar_, hidden] {
        // Once done, the bar gets back its full height and only then is hidden, so the next time
        // it shows it starts at a normal height.
        bar->setFixedHeight(NavigationBar::barHeight);
        bar->setVisible(!hidden);
    });
    // Kept as a QPointer so a later call can stop it; DeleteWhenStopped deletes it when it stops,
    // which clears the pointer.
    barAnimation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace signet
