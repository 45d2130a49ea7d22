/*
 * A top-level widget that owns its root view controller and keeps that controller's view as its
 * own child, sized to its whole rect. It records the window most recently made key in a QPointer,
 * which reads as null once that window is destroyed.
 */
#include "uikit/Window.h"

#include "uikit/ViewController.h"

#include <QResizeEvent>

namespace signet {

namespace {
QPointer<Window> gKeyWindow;
}

Window::Window(QWidget* parent)
    : QWidget(parent) {}

Window::~Window() {
    root_.reset();
}

void Window::setRootViewController(std::unique_ptr<ViewController> root) {
    ViewController::releaseLater(std::move(root_));
    root_ = std::move(root);
    if (!root_)
        return;
    QWidget* view = root_->view();
    view->setParent(this);
    view->setGeometry(rect());
    // Below any presentation already in the window.
    view->lower();
    view->show();
}

ViewController* Window::rootViewController() const {
    return root_.get();
}

void Window::makeKeyAndVisible() {
    gKeyWindow = this;
    show();
    raise();
    activateWindow();
}

Window* Window::keyWindow() {
    return gKeyWindow.data();
}

ViewController* Window::rootViewControllerFor(const QWidget* w) {
    if (!w)
        return nullptr;
    const QWidget* top = w->window();
    if (auto* window = qobject_cast<const Window*>(top))
        return window->rootViewController();
    // For a top-level widget that is not a Window, the controller owning that widget itself is the
    // answer, or null.
    return ViewController::owning(top);
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The view is only resized when it already exists.
    if (root_ && root_->isViewLoaded())
        root_->view()->setGeometry(rect());
}

} // namespace signet
