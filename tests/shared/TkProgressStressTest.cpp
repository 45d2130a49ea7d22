#include "platform/runtime/Dispatch.h"
#include "platform/runtime/PlatformProgress.h"
#include "shared/TkProgress.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <QTest>
#include <thread>

using namespace signet;

namespace {

// A serial queue on a plain thread of its own. The stress test avoids Qt's thread pool, whose
// futex-based locks the thread sanitizer cannot see.
class ThreadQueue final : public DispatchQueue {
public:
    ThreadQueue()
        : thread_([this] { run(); }) {}
    ~ThreadQueue() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void async(Work work) override {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(work));
        }
        wake_.notify_all();
    }
    void asyncAfter(std::chrono::milliseconds, Work work) override { async(std::move(work)); }
    bool isCurrent() const override { return std::this_thread::get_id() == thread_.get_id(); }
    QString label() const override { return QStringLiteral("stress"); }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            if (items_.empty())
                return;
            auto work = std::move(items_.front());
            items_.pop_front();
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> items_;
    bool stopping_ = false;
    std::thread thread_;
};

// Waits until everything queued on queue before now has run.
void drain(DispatchQueue& queue) {
    std::promise<void> drained;
    queue.async([&] { drained.set_value(); });
    drained.get_future().wait();
}

} // namespace

// Four threads update one tree at once while observers are told on a serial queue; meant to be run
// under the thread sanitizer as well.
class TkProgressStressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fourThreadsUpdateOneTree();
};

void TkProgressStressTest::fourThreadsUpdateOneTree() {
    constexpr int threads = 4;
    constexpr int steps = 2000;
    auto observerQueue = std::make_shared<ThreadQueue>();
    auto platformQueue = std::make_shared<ThreadQueue>();

    auto root = TkProgress::create(threads + 1);
    std::atomic<int> rootTold{0};
    std::atomic<double> lastTold{0.0};
    root->addFractionCompletedObserver(observerQueue, [&](std::int64_t, std::int64_t, double fraction) {
        ++rootTold;
        lastTold = fraction;
    });
    root->addDescriptionObserver(observerQueue, [](const QString&, const QString&) {});

    // One branch hangs below a platform-backed node, so completions also hop queues.
    auto platformBranch = TkProgress::create(std::make_shared<PlatformProgress>(1), root, 1, platformQueue);
    std::vector<TkProgress::Ptr> leaves;
    for (int i = 0; i < threads; ++i) {
        auto middle = TkProgress::create(1, root, 1);
        leaves.push_back(TkProgress::create(steps, i == 0 ? platformBranch : middle, 1, 0.0));
        if (i == 0)
            middle->setCompletedUnitCount(1);
        leaves.back()->addFractionCompletedObserver(observerQueue, [](std::int64_t, std::int64_t, double) {});
    }

    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&, leaf = leaves[i], i] {
            for (int step = 0; step < steps; ++step) {
                leaf->incrementCompletedUnitCount(1);
                if (step % 100 == 0) {
                    (void)root->fractionCompleted();
                    root->setLocalizedAdditionalDescription(QString::number(i));
                    (void)leaf->debugDescription();
                }
                if (step % 500 == 0)
                    (void)leaf->platformProgress(observerQueue)->fractionCompleted();
            }
        });
    for (auto& worker : workers)
        worker.join();

    // Let the queued completion steps and tellings run out.
    QTRY_COMPARE_WITH_TIMEOUT(root->completedUnitCount(), threads + 1, 10000);
    drain(*observerQueue);
    QCOMPARE(root->fractionCompleted(), 1.0);
    QVERIFY(root->children().empty());
    for (const auto& leaf : leaves) {
        QCOMPARE(leaf->completedUnitCount(), steps);
        QVERIFY(!leaf->parent());
    }
    QVERIFY(rootTold > 0);
    QVERIFY(lastTold > 1.0 - 2 * root->granularity());

    // Nodes go first, so a queue is never let go of on its own thread.
    leaves.clear();
    platformBranch.reset();
    root.reset();
    drain(*platformQueue);
    drain(*observerQueue);
}

QTEST_GUILESS_MAIN(TkProgressStressTest)
#include "TkProgressStressTest.moc"
