/*
 * Tests the DispatchQueue family. The main queue runs work on the main thread's Qt event loop, the
 * global queues are chosen by QualityOfService, makeSerial creates serial queues, and ManualQueue
 * runs work only when the test drains or advances it. The tests check run order, the thread that
 * runs the work, isCurrent() inside and outside work, sync from the queue itself and from other
 * threads, delayed work and exception passing. main() queues three items on the main queue before
 * QCoreApplication exists. The first test checks that they still run, in order, on the main thread
 * once the event loop turns.
 */
#include "platform/runtime/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace signet;
using namespace std::chrono_literals;

namespace {

// Work queued on the main queue before the application object exists; checked by the test.
std::vector<int> gEarlyOrder;
// Starts true and is only ANDed, so a single item run off the main thread makes it false for good.
bool gEarlyRanOnMainThread = true;

// Spins the event loop until done() holds or the bound passes.
template <typename Done> bool waitFor(Done done, std::chrono::milliseconds bound = 5000ms) {
    // Returns true as soon as done() holds, or false once the bound passes; each pass runs pending
    // events for up to 10 ms, which is what lets main-queue work run while the test waits.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > bound.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace

class DispatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainQueueKeepsWorkAddedBeforeTheApplication() {
        // Depends on the three items that main() queued before creating the application.
        QVERIFY(waitFor([] { return gEarlyOrder.size() == 3; }));
        QCOMPARE(gEarlyOrder, (std::vector<int>{1, 2, 3}));
        QVERIFY(gEarlyRanOnMainThread);
    }

    void mainQueueRunsOnTheEventLoopInOrder() {
        std::vector<int> order;
        bool insideWasCurrent = false;
        DispatchQueue::main().async([&] {
            order.push_back(1);
            insideWasCurrent = DispatchQueue::main().isCurrent();
        });
        DispatchQueue::main().async([&] { order.push_back(2); });
        // async only queues; neither item has run until the event loop turns inside waitFor.
        QVERIFY(order.empty());
        QVERIFY(waitFor([&] { return order.size() == 2; }));
        QCOMPARE(order, (std::vector<int>{1, 2}));
        QVERIFY(insideWasCurrent);
        // The test function itself runs on the main thread, so isCurrent() holds outside queued
        // work too.
        QVERIFY(DispatchQueue::main().isCurrent());
    }

    void mainQueueFromAnotherThreadAndSync() {
        std::atomic<bool> ranOnMain = false;
        std::atomic<bool> syncReturned = false;
        std::atomic<bool> currentOffMain = true;
        std::thread worker([&] {
            currentOffMain = DispatchQueue::main().isCurrent();
            // Blocks the worker until the main event loop runs the item.
            DispatchQueue::main().sync([&] { ranOnMain = QThread::currentThread() == qApp->thread(); });
            syncReturned = true;
        });
        // The worker is joined only after this wait; joining first would block the main thread
        // whose event loop the worker's sync needs.
        QVERIFY(waitFor([&] { return syncReturned.load(); }));
        worker.join();
        QVERIFY(ranOnMain);
        QVERIFY(!currentOffMain);
        // From the main thread itself sync runs inline instead of waiting on its own loop.
        bool inline_ = false;
        DispatchQueue::main().sync([&] { inline_ = true; });
        QVERIFY(inline_);
    }

    void mainQueueDelayedWork() {
        QElapsedTimer timer;
        timer.start();
        std::vector<int> order;
        // Queued in reverse of their due times; items run by due time, so the 10 ms item comes
        // first, and an elapsed time of at least 60 ms shows the later one did not run early.
        DispatchQueue::main().asyncAfter(60ms, [&] { order.push_back(2); });
        DispatchQueue::main().asyncAfter(10ms, [&] { order.push_back(1); });
        QVERIFY(waitFor([&] { return order.size() == 2; }));
        QCOMPARE(order, (std::vector<int>{1, 2}));
        QVERIFY(timer.elapsed() >= 60);
    }

    void globalQueuesRunOffTheMainThread_data() {
        QTest::addColumn<QualityOfService>("qos");
        QTest::newRow("user-interactive") << QualityOfService::UserInteractive;
        QTest::newRow("user-initiated") << QualityOfService::UserInitiated;
        QTest::newRow("default") << QualityOfService::Default;
        QTest::newRow("utility") << QualityOfService::Utility;
        QTest::newRow("background") << QualityOfService::Background;
    }

    void globalQueuesRunOffTheMainThread() {
        QFETCH(QualityOfService, qos);
        DispatchQueue& queue = DispatchQueue::global(qos);
        bool offMain = false;
        bool current = false;
        bool otherCurrent = true;
        queue.sync([&] {
            offMain = QThread::currentThread() != qApp->thread();
            current = queue.isCurrent();
            // Default is swapped for Background so that "other" always differs from the queue
            // under test.
            const auto other =
                qos == QualityOfService::Default ? QualityOfService::Background : QualityOfService::Default;
            otherCurrent = DispatchQueue::global(other).isCurrent();
        });
        QVERIFY(offMain);
        QVERIFY(current);
        QVERIFY(!otherCurrent);
        QVERIFY(!queue.isCurrent());
        // global() returns the same queue object for the same QualityOfService.
        QCOMPARE(&DispatchQueue::global(qos), &queue);
    }

    void globalQueueDelayedWorkNeedsNoEventLoop() {
        std::mutex mutex;
        std::condition_variable cv;
        bool ran = false;
        const auto start = std::chrono::steady_clock::now();
        DispatchQueue::global().asyncAfter(30ms, [&] {
            std::lock_guard lock(mutex);
            ran = true;
            cv.notify_all();
        });
        // The wait blocks without turning the event loop, so the delayed item on the global queue
        // must be timed without it.
        std::unique_lock lock(mutex);
        QVERIFY(cv.wait_for(lock, 5s, [&] { return ran; }));
        QVERIFY(std::chrono::steady_clock::now() - start >= 30ms);
    }

    void serialQueueRunsOneAtATimeInOrder() {
        auto queue = DispatchQueue::makeSerial(QStringLiteral("test.serial"));
        QCOMPARE(queue->label(), QStringLiteral("test.serial"));
        std::vector<int> order;
        std::atomic<int> running = 0;
        // Set if an item starts while another is still running, which a serial queue must never
        // allow.
        std::atomic<bool> overlapped = false;
        for (int i = 0; i < 200; ++i) {
            queue->async([&, i] {
                if (running.fetch_add(1) != 0)
                    overlapped = true;
                order.push_back(i);
                running.fetch_sub(1);
            });
        }
        // An empty sync returns only after every earlier async item has run, so the checks below
        // see all 200.
        queue->sync([] {});
        QVERIFY(!overlapped);
        QCOMPARE(order.size(), std::size_t(200));
        for (int i = 0; i < 200; ++i)
            QCOMPARE(order[std::size_t(i)], i);
    }

    void serialQueueSyncFromItselfRunsInline() {
        auto queue = DispatchQueue::makeSerial(QStringLiteral("test.reentrant"));
        auto other = DispatchQueue::makeSerial(QStringLiteral("test.other"));
        bool nested = false;
        bool otherCurrent = true;
        queue->sync([&] {
            // A sync from inside the same serial queue runs inline instead of waiting on itself.
            queue->sync([&] { nested = queue->isCurrent(); });
            otherCurrent = other->isCurrent();
        });
        QVERIFY(nested);
        QVERIFY(!otherCurrent);
    }

    void serialQueueKeepsOrderAcrossProducers() {
        auto queue = DispatchQueue::makeSerial(QStringLiteral("test.producers"));
        std::vector<std::pair<int, int>> seen;
        std::vector<std::thread> producers;
        for (int p = 0; p < 4; ++p) {
            // Four producers queue 100 items each at once; items from different producers may
            // interleave, but each producer's items must keep their order.
            producers.emplace_back([&, p] {
                for (int i = 0; i < 100; ++i)
                    queue->async([&, p, i] { seen.emplace_back(p, i); });
            });
        }
        for (auto& producer : producers)
            producer.join();
        queue->sync([] {});
        QCOMPARE(seen.size(), std::size_t(400));
        // -1 lies below every index, so the first item seen from each producer passes.
        std::vector<int> last(4, -1);
        for (const auto& [p, i] : seen) {
            QVERIFY(i > last[std::size_t(p)]);
            last[std::size_t(p)] = i;
        }
    }

    void serialQueuePendingWorkKeepsTheQueue() {
        std::atomic<int> ran = 0;
        std::atomic<bool> wasCurrent = false;
        {
            // The last shared_ptr is released at the end of this block while both items are still
            // pending; they must still run, and the delayed one must see its queue as current.
            auto queue = DispatchQueue::makeSerial(QStringLiteral("test.released"));
            DispatchQueue* raw = queue.get();
            queue->asyncAfter(20ms, [&, raw] {
                wasCurrent = raw->isCurrent();
                ++ran;
            });
            queue->async([&] { ++ran; });
        }
        // QTRY_COMPARE turns the event loop while it polls, within its default timeout.
        QTRY_COMPARE(ran.load(), 2);
        QVERIFY(wasCurrent);
    }

    void syncPassesExceptionsBack() {
        auto queue = DispatchQueue::makeSerial(QStringLiteral("test.throw"));
        // The exception thrown inside the work comes back out of sync, and the queue goes on
        // running later work.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, queue->sync([] { throw std::runtime_error("boom"); }));
        bool after = false;
        queue->sync([&] { after = true; });
        QVERIFY(after);
    }

    void manualQueueRunsOnlyWhenDrained() {
        ManualQueue queue;
        std::vector<int> order;
        bool current = false;
        queue.async([&] {
            order.push_back(1);
            current = queue.isCurrent();
            queue.async([&] { order.push_back(3); });
        });
        queue.async([&] { order.push_back(2); });
        // pending() counts queued items not yet run: 2 here, even though drain() then runs 3,
        // because item 1 adds item 3 while it runs.
        QCOMPARE(queue.pending(), std::size_t(2));
        QVERIFY(order.empty());
        QCOMPARE(queue.drain(), std::size_t(3));
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
        QVERIFY(current);
        QVERIFY(!queue.isCurrent());
        QCOMPARE(queue.pending(), std::size_t(0));
    }

    void manualQueueClockStepsThroughDelayedWork() {
        ManualQueue queue;
        std::vector<QString> order;
        queue.asyncAfter(7ms, [&] { order.push_back(QStringLiteral("7")); });
        queue.asyncAfter(3ms, [&] {
            order.push_back(QStringLiteral("3"));
            // Timed from 3, so due at 5: before the item at 7.
            queue.asyncAfter(2ms, [&] { order.push_back(QStringLiteral("5")); });
        });
        queue.asyncAfter(20ms, [&] { order.push_back(QStringLiteral("20")); });
        // Nothing is due at clock 0, so drain() runs none of the delayed items.
        QCOMPARE(queue.drain(), std::size_t(0));
        // The clock moves from 0 to 10 ms: items due at 3, at 5 (queued at 3 with a 2 ms delay)
        // and at 7 run, which makes 3.
        QCOMPARE(queue.advance(10ms), std::size_t(3));
        QCOMPARE(order,
                 (std::vector<QString>{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("7")}));
        QCOMPARE(queue.pending(), std::size_t(1));
        // The clock reaches 19 ms and the item due at 20 is still waiting; the next 1 ms releases
        // it.
        QCOMPARE(queue.advance(9ms), std::size_t(0));
        QCOMPARE(queue.advance(1ms), std::size_t(1));
        QCOMPARE(order.back(), QStringLiteral("20"));
    }

    void manualQueueSync() {
        ManualQueue queue;
        std::vector<int> order;
        queue.async([&] { order.push_back(1); });
        queue.sync([&] { order.push_back(2); });
        // The async item queued earlier has run by the time sync's item runs.
        QCOMPARE(order, (std::vector<int>{1, 2}));

        // From another thread sync waits for the owner to drain.
        std::atomic<bool> returned = false;
        std::thread worker([&] {
            queue.sync([&] { order.push_back(3); });
            returned = true;
        });
        // The worker's item counts as pending once queued, while the worker itself stays blocked
        // until the main thread drains.
        QTRY_COMPARE(queue.pending(), std::size_t(1));
        QVERIFY(!returned);
        QCOMPARE(queue.drain(), std::size_t(1));
        worker.join();
        QVERIFY(returned);
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
    }

    void mainQueueCanBeReplacedForTests() {
        ManualQueue manual(QStringLiteral("fake-main"));
        // main() returns the ManualQueue until setMainForTesting(nullptr) restores the real main
        // queue; the label is read before that restore.
        DispatchQueue::setMainForTesting(&manual);
        bool ran = false;
        DispatchQueue::main().async([&] { ran = true; });
        const QString label = DispatchQueue::main().label();
        DispatchQueue::setMainForTesting(nullptr);
        QCOMPARE(label, QStringLiteral("fake-main"));
        // Work sent to the replaced main queue waits in the ManualQueue, even after the real main
        // queue is back, until it is drained.
        QVERIFY(!ran);
        QCOMPARE(manual.drain(), std::size_t(1));
        QVERIFY(ran);
        QVERIFY(DispatchQueue::main().label() != QStringLiteral("fake-main"));
    }
};

int main(int argc, char** argv) {
    for (int i = 1; i <= 3; ++i) {
        // Queued before QCoreApplication exists; mainQueueKeepsWorkAddedBeforeTheApplication
        // checks that they run in order on the main thread.
        DispatchQueue::main().async([i] {
            gEarlyOrder.push_back(i);
            gEarlyRanOnMainThread = gEarlyRanOnMainThread && QThread::currentThread() == qApp->thread();
        });
    }
    // The event loop first turns inside the test functions, so the three early items run only
    // then.
    QCoreApplication app(argc, argv);
    DispatchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "DispatchTest.moc"
