/*
 * Implements dispatch queues on Qt. The main queue posts to the application's event loop and
 * buffers work added before the application exists. Five global queues each own a thread pool at
 * one priority, serial queues run one item at a time on a shared pool, and ManualQueue runs only
 * when a test drains it against a virtual clock. Delayed work for pool-backed queues waits on one
 * delay thread and then goes to the queue's async(). Every item runs through runItem, which
 * records the running queue per thread so isCurrent() and sync() can detect running inside their
 * own queue.
 */
#include "platform/runtime/Dispatch.h"

#include "platform/runtime/Dispatch_p.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace signet {

namespace {

// The queue whose item the calling thread is running, so isCurrent() can answer.
thread_local const DispatchQueue* tCurrentQueue = nullptr;

// Static initialisation runs on the thread that runs main(), which lets the main queue know its
// thread before a QCoreApplication exists.
const std::thread::id gMainThreadId = std::this_thread::get_id();

// Once an application exists, its thread is the main thread; before that, it is the thread that
// ran static initialisation.
bool onMainThread() {
    if (auto* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return std::this_thread::get_id() == gMainThreadId;
}

// Work added to the main queue before a QCoreApplication exists; it is handed to the event loop
// as soon as the application object is constructed.
std::mutex gEarlyMutex;
std::vector<DispatchQueue::Work> gEarlyWork;
bool gApplicationSeen = false;

DispatchQueue& realMainQueue();
void runOnEventLoop(DispatchQueue::Work work);

// Setting gApplicationSeen under the same lock that MainQueue::async checks means no item can be
// buffered after this swap; the items then run outside the lock, in their original order.
void flushEarlyWork() {
    std::vector<DispatchQueue::Work> early;
    {
        std::lock_guard lock(gEarlyMutex);
        gApplicationSeen = true;
        early.swap(gEarlyWork);
    }
    for (auto& work : early)
        runOnEventLoop(std::move(work));
}
Q_COREAPP_STARTUP_FUNCTION(flushEarlyWork)

class MainQueue final : public DispatchQueue {
public:
    void async(Work work) override {
        {
            std::lock_guard lock(gEarlyMutex);
            if (!gApplicationSeen) {
                gEarlyWork.push_back(std::move(work));
                return;
            }
        }
        runOnEventLoop(std::move(work));
    }

    void asyncAfter(std::chrono::milliseconds delay, Work work) override {
        // The timer must be started on the main thread to fire there.
        async([this, delay, work = std::move(work)]() mutable {
            // The application object is the timer's context, so the callback runs on the main
            // thread.
            QTimer::singleShot(delay, QCoreApplication::instance(),
                               [this, work = std::move(work)] { runItem(*this, work); });
        });
    }

    bool isCurrent() const override { return onMainThread(); }
    QString label() const override { return QStringLiteral("com.apple.main-thread"); }
};

void runOnEventLoop(DispatchQueue::Work work) {
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued even when called on the main thread, so work never runs inside its caller.
    QMetaObject::invokeMethod(
        app, [work = std::move(work)] { runItem(realMainQueue(), work); }, Qt::QueuedConnection);
}

// One thread that keeps the delayed items of the pool-backed queues and hands each to its queue
// when due; it needs no event loop.
class DelayThread {
public:
    DelayThread()
        : thread_([this] { loop(); }) {}
    ~DelayThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void schedule(std::chrono::milliseconds delay, std::function<void()> fire) {
        {
            std::lock_guard lock(mutex_);
            // The sequence number keeps keys unique and fires items with equal deadlines in the
            // order they were scheduled.
            items_.emplace(Key{std::chrono::steady_clock::now() + delay, next_++}, std::move(fire));
        }
        wake_.notify_all();
    }

private:
    using Key = std::pair<std::chrono::steady_clock::time_point, std::uint64_t>;

    // Every wake-up, spurious or not, re-reads the earliest deadline, so a newly scheduled earlier
    // item shortens the wait.
    void loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (items_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = items_.begin();
            if (first->first.first > std::chrono::steady_clock::now()) {
                wake_.wait_until(lock, first->first.first);
                continue;
            }
            auto fire = std::move(first->second);
            items_.erase(first);
            // Fired unlocked so the callback can schedule more delayed work without deadlocking.
            lock.unlock();
            fire();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Key, std::function<void()>> items_;
    std::uint64_t next_ = 0;
    bool stopping_ = false;
    // Declared last, so the mutex, condition variable and map exist before the thread started in
    // the constructor uses them.
    std::thread thread_;
};

DelayThread& delayThread() {
    // Never destroyed, like the pools: work still pending or running at exit is abandoned, as
    // waiting for it could hang the exit.
    static DelayThread& thread = *new DelayThread;
    return thread;
}

class GlobalQueue final : public DispatchQueue {
public:
    GlobalQueue(QString label, QThread::Priority priority)
        : label_(std::move(label))
        , priority_(priority) {
        // At least a few threads, so work that blocks briefly does not starve the queue.
        pool_.setMaxThreadCount(std::max(4, QThread::idealThreadCount()));
        pool_.setThreadPriority(priority_);
    }

    void async(Work work) override {
        pool_.start([this, work = std::move(work)] { runItem(*this, work); });
    }

    void asyncAfter(std::chrono::milliseconds delay, Work work) override {
        // The delay thread only hands the item over; the item runs on this queue's pool like any
        // other async item.
        delayThread().schedule(delay, [this, work = std::move(work)]() mutable { async(std::move(work)); });
    }

    bool isCurrent() const override { return tCurrentQueue == this; }
    QString label() const override { return label_; }

private:
    QString label_;
    QThread::Priority priority_;
    QThreadPool pool_;
};

QThreadPool& serialPool() {
    // Serial queues may block on each other with sync(), so this pool is not bounded by cores.
    static QThreadPool& pool = []() -> QThreadPool& {
        auto& made = *new QThreadPool; // never destroyed, see delayThread()
        // Up to 256 serial queues can drain at once; more wait for a free thread.
        made.setMaxThreadCount(256);
        return made;
    }();
    return pool;
}

class SerialQueue final : public DispatchQueue, public std::enable_shared_from_this<SerialQueue> {
public:
    explicit SerialQueue(QString label)
        : label_(std::move(label)) {}

    // running_ allows one drain task per queue, which gives serial order. Example: three async
    // calls made before the pool starts the first drain push three items but start only one task,
    // which runs them in order.
    void async(Work work) override {
        bool start = false;
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(work));
            if (!running_) {
                running_ = true;
                start = true;
            }
        }
        if (start)
            serialPool().start([self = shared_from_this()] { self->drain(); });
    }

    void asyncAfter(std::chrono::milliseconds delay, Work work) override {
        // Pending work keeps the queue alive, as items queued with async() do.
        delayThread().schedule(delay, [self = shared_from_this(), work = std::move(work)]() mutable {
            self->async(std::move(work));
        });
    }

    bool isCurrent() const override { return tCurrentQueue == this; }
    QString label() const override { return label_; }

private:
    void drain() {
        for (;;) {
            Work work;
            {
                std::lock_guard lock(mutex_);
                if (items_.empty()) {
                    // Cleared under the same lock as the empty check, so a racing async() either
                    // lands in this drain or starts a new one.
                    running_ = false;
                    return;
                }
                work = std::move(items_.front());
                items_.pop_front();
            }
            // Run unlocked, so the item may add work to its own queue.
            runItem(*this, work);
        }
    }

    QString label_;
    std::mutex mutex_;
    std::deque<Work> items_;
    bool running_ = false;
};

struct GlobalQueues {
    // global() picks a queue by position, so the nth QualityOfService value gets the nth queue
    // listed here.
    std::array<std::unique_ptr<GlobalQueue>, 5> queues{
        std::make_unique<GlobalQueue>(QStringLiteral("global.user-interactive"), QThread::HighestPriority),
        std::make_unique<GlobalQueue>(QStringLiteral("global.user-initiated"), QThread::HighPriority),
        std::make_unique<GlobalQueue>(QStringLiteral("global.default"), QThread::NormalPriority),
        std::make_unique<GlobalQueue>(QStringLiteral("global.utility"), QThread::LowPriority),
        std::make_unique<GlobalQueue>(QStringLiteral("global.background"), QThread::LowestPriority)};
};

DispatchQueue* gMainOverride = nullptr;

DispatchQueue& realMainQueue() {
    static MainQueue queue;
    return queue;
}

} // namespace

// Saves and restores the thread's current queue, also when work throws, so after a nested run the
// outer queue is current again.
void runItem(const DispatchQueue& queue, const DispatchQueue::Work& work) {
    const DispatchQueue* previous = tCurrentQueue;
    tCurrentQueue = &queue;
    struct Restore {
        const DispatchQueue* previous;
        ~Restore() { tCurrentQueue = previous; }
    } restore{previous};
    if (work)
        work();
}

void DispatchQueue::sync(Work work) {
    // Runs inline when already on this queue, since waiting here would otherwise wait on itself
    // forever.
    if (isCurrent()) {
        runItem(*this, work);
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Capturing by reference works because this call blocks until the item has finished; an
    // exception from work is rethrown to the caller by get().
    async([&work, &done] {
        try {
            work();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

DispatchQueue& DispatchQueue::main() {
    // setMainForTesting() replaces the main queue for every later caller; nullptr restores the
    // real one.
    if (gMainOverride)
        return *gMainOverride;
    return realMainQueue();
}

DispatchQueue& DispatchQueue::global(QualityOfService qos) {
    static GlobalQueues& globals = *new GlobalQueues; // never destroyed, see delayThread()
    // at() throws std::out_of_range for a value past the five queues.
    return *globals.queues.at(static_cast<std::size_t>(qos));
}

// Must stay shared-owned, because async() and asyncAfter() call shared_from_this().
std::shared_ptr<DispatchQueue> DispatchQueue::makeSerial(const QString& label) {
    return std::make_shared<SerialQueue>(label);
}

void DispatchQueue::setMainForTesting(DispatchQueue* queue) {
    gMainOverride = queue;
}

struct ManualQueue::State {
    using Key = std::pair<std::chrono::milliseconds, std::uint64_t>;
    QString label;
    // The constructing thread is the owner, whose sync() drives the queue itself.
    std::thread::id owner = std::this_thread::get_id();
    mutable std::mutex mutex;
    std::map<Key, Work> items;
    // Virtual time, moved only by drain(), advance() and sync() on the owner thread.
    std::chrono::milliseconds now{0};
    std::uint64_t next = 0;
};

ManualQueue::ManualQueue(QString label)
    : d(std::make_unique<State>()) {
    d->label = std::move(label);
}

ManualQueue::~ManualQueue() = default;

void ManualQueue::async(Work work) {
    asyncAfter(std::chrono::milliseconds(0), std::move(work));
}

void ManualQueue::asyncAfter(std::chrono::milliseconds delay, Work work) {
    std::lock_guard lock(d->mutex);
    // Negative delays are clamped to zero, so nothing is scheduled before the current virtual
    // time.
    d->items.emplace(State::Key{d->now + std::max(delay, std::chrono::milliseconds(0)), d->next++},
                     std::move(work));
}

bool ManualQueue::isCurrent() const {
    return tCurrentQueue == this;
}

QString ManualQueue::label() const {
    return d->label;
}

void ManualQueue::sync(Work work) {
    if (isCurrent()) {
        runItem(*this, work);
        return;
    }
    if (std::this_thread::get_id() == d->owner) {
        // The owner drives the queue: run what is due before this item, then the item itself.
        {
            std::lock_guard lock(d->mutex);
            d->items.emplace(State::Key{d->now, d->next++}, std::move(work));
        }
        drain();
        return;
    }
    // Other threads queue the item and block until the owner drains the queue.
    DispatchQueue::sync(std::move(work));
}

// Runs everything due by now, including zero-delay items that those items add.
std::size_t ManualQueue::drain() {
    return advance(std::chrono::milliseconds(0));
}

// Example: at time 0 with items due at 10 and 30, advance(20) runs the first with the clock at 10.
// If that item schedules work 5 ms later, the new item is due at 15 and runs too. The clock then
// ends at 20, and the item at 30 stays pending.
std::size_t ManualQueue::advance(std::chrono::milliseconds by) {
    std::size_t count = 0;
    std::chrono::milliseconds target;
    {
        std::lock_guard lock(d->mutex);
        target = d->now + by;
    }
    for (;;) {
        Work work;
        {
            std::lock_guard lock(d->mutex);
            auto first = d->items.begin();
            if (first == d->items.end() || first->first.first > target)
                break;
            // The clock steps to each item's time, so work it schedules is timed from there.
            d->now = std::max(d->now, first->first.first);
            work = std::move(first->second);
            d->items.erase(first);
        }
        runItem(*this, work);
        ++count;
    }
    std::lock_guard lock(d->mutex);
    d->now = std::max(d->now, target);
    return count;
}

// Counts every queued item, whether due or not.
std::size_t ManualQueue::pending() const {
    std::lock_guard lock(d->mutex);
    return d->items.size();
}

} // namespace signet
