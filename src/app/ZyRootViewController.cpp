/*
 * The window's root container. The constructor wraps the first screen in a navigation controller.
 * viewDidLoad puts that navigation controller's view into a view that keeps its children filling
 * it. Each later transition adds a new navigation controller before releasing the old one.
 */
#include "app/ZyRootViewController.h"

#include "app/InitialVCChooser.h"
#include "uikit/NavigationController.h"

#include <QResizeEvent>

namespace signet {

namespace {

// The container's view keeps its one child view filling it.
class FillingView final : public QWidget {
protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // During a transition, both the old and the new navigation views may be children, and both
        // are resized.
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                widget->setGeometry(rect());
    }
};

} // namespace

ZyRootViewController::ZyRootViewController()
    : ZyRootViewController(InitialVCChooser::initialViewController(false)) {}

ZyRootViewController::ZyRootViewController(std::unique_ptr<ViewController> first) {
    // qFatal ends the process, so no navigation controller is ever built around a null screen.
    if (!first)
        qFatal("Trying to Transition to a non existant viewcontroller");
    current_ = static_cast<NavigationController*>(
        addChild(std::make_unique<NavigationController>(std::move(first))));
}

ZyRootViewController::~ZyRootViewController() = default;

void ZyRootViewController::loadView() {
    setView(new FillingView);
}

void ZyRootViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // At construction there is no view to place into yet, so the first controller is placed here.
    place(current_.data());
}

void ZyRootViewController::place(NavigationController* controller) {
    QWidget* child = controller->view();
    child->setParent(view());
    // The geometry is set here because resizeEvent runs only when the container itself changes
    // size.
    child->setGeometry(view()->rect());
    child->show();
}

bool ZyRootViewController::transition(std::unique_ptr<ViewController> screen) {
    if (!screen)
        qFatal("Trying to Transition to a non existant viewcontroller");
    auto* next = static_cast<NavigationController*>(
        addChild(std::make_unique<NavigationController>(std::move(screen))));
    // Before the view loads, the new controller only becomes current_, and viewDidLoad places it
    // later.
    if (isViewLoaded())
        place(next);
    NavigationController* old = std::exchange(current_, next).data();
    // current_ is a QPointer, so it is null if the old controller was already destroyed.
    if (old)
        releaseLater(removeChild(old));
    return true;
}

} // namespace signet
