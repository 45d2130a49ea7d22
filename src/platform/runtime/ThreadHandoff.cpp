#include "platform/runtime/ThreadHandoff.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <QObject>
#include <QThreadPool>

namespace signet::threadHandoff {

namespace {

std::mutex& handoffMutex() {
    static std::mutex mutex;
    return mutex;
}

// Taken first by the work: everything the poster did before handing over happened before.
void takeOver() {
    std::lock_guard lock(handoffMutex());
}

} // namespace

void post(QObject* context, std::function<void()> work) {
    std::lock_guard lock(handoffMutex());
    QMetaObject::invokeMethod(
        context,
        [work = std::move(work)] {
            takeOver();
            work();
        },
        Qt::QueuedConnection);
}

void run(QObject* context, const std::function<void()>& work) {
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
    };
    const auto done = std::make_shared<Done>();
    post(context, [done, &work] {
        work();
        {
            std::lock_guard lock(done->mutex);
            done->done = true;
        }
        done->changed.notify_all();
    });
    std::unique_lock lock(done->mutex);
    done->changed.wait(lock, [&] { return done->done; });
}

namespace {

// Made under the lock, so that nothing of it is read before the work takes over.
class HandedOverTask final : public QRunnable {
public:
    explicit HandedOverTask(std::function<void()> work)
        : work_(std::move(work)) {}
    void run() override {
        takeOver();
        work_();
    }

private:
    std::function<void()> work_;
};

} // namespace

void start(QThreadPool& pool, std::function<void()> work) {
    std::lock_guard lock(handoffMutex());
    pool.start(new HandedOverTask(std::move(work)));
}

} // namespace signet::threadHandoff
