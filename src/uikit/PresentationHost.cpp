/*
 * Keeps one host per top-level widget, found among the window's direct children by object name and
 * created on first use. add lays a presented screen's view over the whole window, raises it and
 * records the focus widget it displaced; remove hides the view and gives that focus back. Overlays
 * are kept in order of presentation, so the last one is the top. A resize filter keeps every
 * overlay at the window's size, and the application's focus signal pulls the focus back into the
 * top overlay.
 */
#include "uikit/PresentationHost_p.h"

#include "uikit/ViewController.h"

#include <algorithm>
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace signet {

namespace {
const char* const kHostName = "signet.presentationHost";
}

PresentationHost::PresentationHost(QWidget* window)
    : QObject(window)
    , window_(window) {
    setObjectName(QString::fromLatin1(kHostName));
    window_->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &PresentationHost::onFocusChanged);
}

PresentationHost& PresentationHost::forWindow(QWidget* window) {
    Q_ASSERT(window);
    auto* host =
        window->findChild<PresentationHost*>(QString::fromLatin1(kHostName), Qt::FindDirectChildrenOnly);
    if (!host)
        host = new PresentationHost(window);
    return *host;
}

void PresentationHost::add(ViewController* presented) {
    QWidget* view = presented->view();
    // The focus is read before the view is reparented and shown, so it is the widget the overlay
    // displaces.
    Overlay overlay{view, QApplication::focusWidget()};
    view->setParent(window_);
    view->setGeometry(window_->rect());
    view->raise();
    overlays_.push_back(overlay);
    view->show();
    // The focus moves into the overlay unless it is already inside it; with no earlier focus
    // widget, it always moves.
    if (!overlay.previousFocus || !view->isAncestorOf(overlay.previousFocus))
        view->setFocus(Qt::OtherFocusReason);
}

void PresentationHost::remove(ViewController* presented) {
    QWidget* view = presented->viewIfLoaded();
    auto it =
        std::find_if(overlays_.begin(), overlays_.end(), [view](const Overlay& o) { return o.view == view; });
    if (it == overlays_.end())
        return;
    // Copied before erase, which destroys the entry it comes from.
    const QPointer<QWidget> previousFocus = it->previousFocus;
    overlays_.erase(it);
    if (view)
        view->hide();
    if (previousFocus)
        previousFocus->setFocus(Qt::OtherFocusReason);
}

QWidget* PresentationHost::topOverlay() const {
    // Walks from the newest entry down and skips views already destroyed, whose QPointer is null.
    for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
        if (it->view)
            return it->view;
    return nullptr;
}

bool PresentationHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Resize) {
        for (const auto& overlay : overlays_)
            if (overlay.view)
                overlay.view->setGeometry(window_->rect());
    }
    return QObject::eventFilter(watched, event);
}

// Mouse input cannot reach what an overlay covers; the keyboard could, by tabbing out of it, so
// the focus is taken back into the top overlay.
void PresentationHost::onFocusChanged(QWidget* /*old*/, QWidget* now) {
    QWidget* top = topOverlay();
    // Focus changes in other windows, or to no widget, are left alone.
    if (!top || !now || now->window() != window_)
        return;
    if (now == top || top->isAncestorOf(now))
        return;
    top->setFocus(Qt::OtherFocusReason);
}

} // namespace signet
