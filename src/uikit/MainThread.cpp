#include "uikit/MainThread.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace signet {

void asyncOnMain(QObject* context, std::function<void()> work) {
    Q_ASSERT(context);
    if (!context || !work)
        return;
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

void asyncAfterOnMain(QObject* context, std::chrono::milliseconds delay, std::function<void()> work) {
    Q_ASSERT(context);
    if (!context || !work)
        return;
    // The timer is started on the main thread, where context lives, so it needs no event loop on
    // the calling thread.
    QMetaObject::invokeMethod(
        context,
        [context, delay, work = std::move(work)]() mutable {
            QTimer::singleShot(delay, context, std::move(work));
        },
        Qt::QueuedConnection);
}

} // namespace signet
