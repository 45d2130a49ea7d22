#include "uikit/ScreenReference.h"

#include "uikit/ScreenReference_p.h"
#include "uikit/ViewController.h"

#include <QMetaObject>

namespace signet {

bool ScreenReference::isAlive() const {
    if (!liveness_)
        return false;
    std::lock_guard lock(liveness_->mutex);
    return liveness_->screen != nullptr;
}

void ScreenReference::asyncOnMain(std::function<void(ViewController&)> work) const {
    if (!liveness_ || !work)
        return;
    // The screen cannot finish going away while the call is posted; once posted, the event dies
    // with the screen.
    std::lock_guard lock(liveness_->mutex);
    ViewController* screen = liveness_->screen;
    if (!screen)
        return;
    QMetaObject::invokeMethod(
        screen, [screen, work = std::move(work)] { work(*screen); }, Qt::QueuedConnection);
}

} // namespace signet
