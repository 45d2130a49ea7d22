/*
 * Implements screens: lazy view loading, containment, modal presentation and appearance callbacks.
 * parent_ records containment, while QObject parenting records ownership: owned children and
 * presented screens are QObject children, unowned children are not. Appearance cycles through four
 * states. beginAppearanceTransition and endAppearanceTransition are called in pairs and recurse
 * into the children, and the view's Show and Hide events drive them for a screen shown on its own.
 * A shared liveness record tells other threads when the screen is gone.
 */
#include "uikit/ViewController.h"

#include "platform/runtime/Logger.h"
#include "uikit/LiveViewControllers_p.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"
#include "uikit/PresentationHost_p.h"
#include "uikit/ScreenReference_p.h"
#include "uikit/TabBarController.h"
#include "uikit/TabBarItem.h"
#include "uikit/TypeName.h"

#include <algorithm>
#include <QEvent>
#include <QTimer>
#include <QVariant>
#include <QWidget>

namespace signet {

namespace {

// Dynamic property set on each view to point back to its screen; owning() reads it.
const char* const kOwnerProperty = "signet.viewController";

const Logger& uiLog() {
    static const Logger log("ScreenModel");
    return log;
}

QString nameOf(const ViewController* controller) {
    return controller ? unqualifiedTypeName(typeid(*controller)) : QStringLiteral("nil");
}

} // namespace

ViewController::ViewController()
    : liveness_(std::make_shared<ScreenReference::Liveness>()) {
    liveness_->screen = this;
}

ViewController::~ViewController() {
    {
        // The record is cleared under its lock, so a thread reading it sees either the live screen
        // or nullptr.
        std::lock_guard lock(liveness_->mutex);
        liveness_->screen = nullptr;
    }
    // Once the filter is removed, events the view receives during teardown no longer reach this
    // half-destroyed screen.
    if (view_)
        view_->removeEventFilter(this);
    // Presented screens live in the window, not in our view: they go first.
    delete presented_.data();
    for (const auto& child : children_) {
        if (!child)
            continue;
        // Owned children are deleted. Unowned ones are only unlinked, and their views are lifted
        // out of ours so that deleting our view below does not destroy them.
        if (child->QObject::parent() == this) {
            delete child.data();
        } else {
            // A child we do not own keeps its view.
            child->parent_ = nullptr;
            if (QWidget* childView = child->viewIfLoaded();
                childView && view_ && view_->isAncestorOf(childView)) {
                childView->hide();
                childView->setParent(nullptr);
            }
        }
    }
    children_.clear();
    // The view is deleted last, after the unowned children's views have been taken out of it.
    delete view_.data();
}

QWidget* ViewController::view() {
    // loading_ guards against reentry: a loadView that calls view() gets nullptr instead of
    // recursing.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // An override that never calls setView still ends up with a plain widget.
        if (!view_)
            setView(new QWidget);
        loading_ = false;
        // viewDidLoad runs after loading_ is cleared, so it may call view() and get the loaded
        // view.
        viewDidLoad();
    }
    return view_.data();
}

ViewController* ViewController::owning(const QWidget* w) {
    if (!w)
        return nullptr;
    // A widget that is not a screen's view has no such property and yields nullptr.
    return qobject_cast<ViewController*>(w->property(kOwnerProperty).value<QObject*>());
}

void ViewController::loadView() {
    setView(new QWidget);
}

void ViewController::setView(QWidget* view) {
    // Only the first view is taken. A null or second view asserts in debug builds and is ignored
    // otherwise.
    Q_ASSERT(view && !view_);
    if (!view || view_)
        return;
    view_ = view;
    view->setProperty(kOwnerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    // The filter routes Show, Hide, Resize and LayoutRequest to eventFilter.
    view->installEventFilter(this);
}

void ViewController::setTitle(const QString& title) {
    title_ = title;
    navigationItem().setTitle(title);
}

NavigationItem& ViewController::navigationItem() {
    if (!navigationItem_)
        navigationItem_ = std::make_unique<NavigationItem>();
    return *navigationItem_;
}

TabBarItem& ViewController::tabBarItem() {
    // The item is created on first use with the title the screen has at that moment; setTitle does
    // not update it later.
    if (!tabBarItem_) {
        tabBarItem_ = std::make_unique<TabBarItem>();
        tabBarItem_->setTitle(title_);
    }
    return *tabBarItem_;
}

std::vector<ViewController*> ViewController::childViewControllers() const {
    return liveViewControllers(children_);
}

NavigationController* ViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller never finds itself.
    for (ViewController* p = parent_.data(); p; p = p->parent_.data())
        if (auto* navigation = qobject_cast<NavigationController*>(p))
            return navigation;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_.data(); p; p = p->parent_.data())
        if (auto* tabs = qobject_cast<TabBarController*>(p))
            return tabs;
    return nullptr;
}

ViewController* ViewController::addChild(std::unique_ptr<ViewController> child) {
    Q_ASSERT(child && !child->parent_);
    if (!child)
        return nullptr;
    ViewController* raw = child.release();
    // The QObject parent makes this screen the owner, so the child is deleted with it.
    raw->setParent(this);
    raw->parent_ = this;
    children_.emplace_back(raw);
    return raw;
}

void ViewController::addUnownedChild(ViewController* child) {
    Q_ASSERT(child && !child->parent_);
    if (!child)
        return;
    // The child is listed and gets parent_ but no QObject parent, so the destructor unlinks it
    // rather than deleting it.
    child->parent_ = this;
    children_.emplace_back(child);
}

void ViewController::removeUnownedChild(ViewController* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    children_.erase(it);
    child->parent_ = nullptr;
}

std::unique_ptr<ViewController> ViewController::removeChild(ViewController* child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    Q_ASSERT(it != children_.end() && child->QObject::parent() == this);
    // Only owned children can be removed this way; for an unowned one the call returns nullptr.
    if (it == children_.end() || child->QObject::parent() != this)
        return nullptr;
    children_.erase(it);
    child->parent_ = nullptr;
    // Clearing the QObject parent hands ownership to the returned unique_ptr.
    child->setParent(nullptr);
    return std::unique_ptr<ViewController>(child);
}

void ViewController::releaseLater(std::unique_ptr<ViewController> controller) {
    if (!controller)
        return;
    ViewController* raw = controller.release();
    // The view is hidden at once, while deletion waits for the event loop, outside any call that
    // may still be using the screen.
    if (QWidget* view = raw->viewIfLoaded())
        view->hide();
    raw->deleteLater();
}

ViewController* ViewController::presentationContext() {
    ViewController* context = this;
    // The context is the root of the parent_ chain. A presented screen is not given a parent_, so
    // it is its own context.
    while (context->parent_)
        context = context->parent_.data();
    return context;
}

ViewController* ViewController::presentedViewController() const {
    // Walks up parent_, so a child reports what its nearest presenting ancestor presents.
    for (const ViewController* c = this; c; c = c->parent_.data())
        if (c->presented_)
            return c->presented_.data();
    return nullptr;
}

ViewController* ViewController::presentingViewController() const {
    for (const ViewController* c = this; c; c = c->parent_.data())
        if (c->presenting_)
            return c->presenting_.data();
    return nullptr;
}

void ViewController::present(std::unique_ptr<ViewController> controller, bool animated,
                             Completion completion) {
    Q_ASSERT(controller);
    if (!controller)
        return;
    ViewController* context = presentationContext();
    if (context->presented_) {
        uiLog().notice(QStringLiteral("Attempt to present %1 on %2 which is already presenting %3")
                           .arg(nameOf(controller.get()), nameOf(this), nameOf(context->presented_.data())));
        releaseLater(std::move(controller));
        return;
    }
    ViewController* presented = controller.release();
    // The context owns the presented screen as a QObject child; its destructor also deletes it
    // explicitly before its other children.
    presented->setParent(context);
    presented->presenting_ = context;
    presented->lastAnimated_ = animated;
    context->presented_ = presented;

    // Only FullScreen covers the presenter. Automatic and OverFullScreen leave the context's
    // appearance unchanged.
    const bool coversContext = presented->modalPresentationStyle_ == ModalPresentationStyle::FullScreen;
    if (coversContext)
        beginAppearanceTransition(context, false, animated);
    PresentationHost::forWindow(context->view()->window()).add(presented);
    // The screen is told it appears only if its view is visible once the host has added it. Begin
    // and end follow each other with no wait, so animated only reaches the callbacks. The order
    // is: context will-disappear, presented will-appear, presented did-appear, context
    // did-disappear.
    beginAppearanceTransition(presented, presented->view()->isVisible(), animated);
    endAppearanceTransition(presented);
    if (coversContext)
        endAppearanceTransition(context);
    if (completion)
        QTimer::singleShot(0, presented, std::move(completion));
}

void ViewController::dismiss(bool animated, Completion completion) {
    ViewController* context = presentationContext();
    // A presented screen has no presented_ of its own, so its dismiss goes to its presenter, which
    // removes it.
    if (context->presented_)
        context->dismissPresented(animated, std::move(completion));
    else if (context->presenting_)
        context->presenting_->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, Completion completion) {
    ViewController* target = presented_.data();
    if (!target)
        return;
    // Whatever the target presents goes with it, top first.
    std::vector<QPointer<ViewController>> chain;
    // Example: B presents C, so chain is [B, C] and the reverse walk takes down C before B.
    for (ViewController* p = target; p; p = p->presented_.data())
        chain.emplace_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ViewController* p = it->data();
        if (!p)
            continue;
        beginAppearanceTransition(p, false, animated);
        // Only views that a host has placed (those with a parent widget) are removed from it.
        if (QWidget* overlay = p->viewIfLoaded(); overlay && overlay->parentWidget())
            PresentationHost::forWindow(overlay->parentWidget()).remove(p);
        endAppearanceTransition(p);
    }
    const bool uncoversContext = target->modalPresentationStyle_ == ModalPresentationStyle::FullScreen;
    // The links are cut before deleteLater, so presentedViewController and
    // presentingViewController stop returning the target at once.
    presented_ = nullptr;
    target->presenting_ = nullptr;
    target->setParent(nullptr);
    target->deleteLater();
    // The presenter reappears only if the target covered it (FullScreen) and its own view is still
    // visible.
    if (uncoversContext && view_ && view_->isVisible()) {
        beginAppearanceTransition(this, true, animated);
        endAppearanceTransition(this);
    }
    if (completion)
        QTimer::singleShot(0, this, std::move(completion));
}

std::vector<ViewController*> ViewController::appearanceChildren() const {
    std::vector<ViewController*> result;
    for (const auto& child : children_)
        if (child && child->view_ && view_ && child->view_->isVisibleTo(view_))
            result.push_back(child.data());
    return result;
}

void ViewController::beginAppearanceTransition(ViewController* controller, bool appearing, bool animated) {
    // A QPointer is used because a callback may delete the screen; each callback is followed by a
    // check.
    QPointer<ViewController> c = controller;
    if (!c)
        return;
    if (appearing) {
        // A second begin while appearing or appeared is ignored, which keeps each callback to once
        // per change.
        if (c->appearance_ == Appearance::Appeared || c->appearance_ == Appearance::Appearing)
            return;
        // The view is loaded first so viewWillAppear can rely on it.
        c->view();
        if (!c)
            return;
        c->appearance_ = Appearance::Appearing;
        c->lastAnimated_ = animated;
        c->viewWillAppear(animated);
        if (!c)
            return;
        // Children are copied into QPointers before recursing, so one deleted by an earlier
        // callback is skipped.
        std::vector<QPointer<ViewController>> children;
        for (ViewController* child : c->appearanceChildren())
            children.emplace_back(child);
        for (const auto& child : children)
            beginAppearanceTransition(child.data(), true, animated);
    } else {
        if (c->appearance_ == Appearance::Disappeared || c->appearance_ == Appearance::Disappearing)
            return;
        c->appearance_ = Appearance::Disappearing;
        c->lastAnimated_ = animated;
        c->viewWillDisappear(animated);
        if (!c)
            return;
        // On disappearing, every child that is appeared or appearing is told, not only
        // appearanceChildren, so a child whose view was hidden does not stay appeared.
        const auto children = c->children_;
        for (const auto& child : children)
            if (child &&
                (child->appearance_ == Appearance::Appeared || child->appearance_ == Appearance::Appearing))
                beginAppearanceTransition(child.data(), false, animated);
    }
}

void ViewController::endAppearanceTransition(ViewController* controller) {
    QPointer<ViewController> c = controller;
    if (!c)
        return;
    // Only children in the same in-between state are ended. For example, a child that began
    // appearing with its parent ends with it, while one already Appeared is left alone.
    Appearance finishing = c->appearance_;
    if (finishing == Appearance::Appearing) {
        c->appearance_ = Appearance::Appeared;
        c->viewDidAppear(c->lastAnimated_);
    } else if (finishing == Appearance::Disappearing) {
        c->appearance_ = Appearance::Disappeared;
        c->viewDidDisappear(c->lastAnimated_);
    } else {
        // With no transition pending there is nothing to end, and the children are not visited.
        return;
    }
    if (!c)
        return;
    const auto children = c->children_;
    for (const auto& child : children)
        if (child && child->appearance_ == finishing)
            endAppearanceTransition(child.data());
}

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_.data()) {
        switch (event->type()) {
        // Spontaneous events come from the window system, not from the application showing or
        // hiding the view, and are ignored. Begin and end are paired at once, with animated false.
        case QEvent::Show:
        case QEvent::Hide:
            // A container tells its children itself while it appears or disappears; a child
            // shown or hidden on its own inside an appeared container follows its view.
            if (!event->spontaneous() && (!parent_ || parent_->appearance_ == Appearance::Appeared)) {
                beginAppearanceTransition(this, event->type() == QEvent::Show, false);
                endAppearanceTransition(this);
            }
            break;
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            // Resizes and layout requests both report, so viewDidLayoutSubviews may run more than
            // once for one change.
            viewDidLayoutSubviews();
            break;
        default:
            break;
        }
    }
    // The event is never consumed, so the view still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace signet
