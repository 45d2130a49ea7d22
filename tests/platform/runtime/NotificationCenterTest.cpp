/*
 * Tests NotificationCenter delivery and NotificationObservation handles. Names match exactly, and
 * an empty name sees every post. Delivery runs inside post on the posting thread unless a queue is
 * given, and ends when a handle is reset, moved from or destroyed. Observers may remove, add and
 * post from inside a delivery. Removal from one thread blocks until a delivery running on another
 * returns, and this holds under concurrent post, add and remove. Gate lets the blocking test hold
 * a delivery open and release it at chosen points.
 */
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/Dispatch.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace signet;
using namespace std::chrono_literals;

namespace {

// A one-way gate between two threads.
class Gate {
public:
    // The flag is set under the lock before notifying, so a waiter checking the predicate cannot
    // miss the opening; once open it stays open.
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }
    // True if opened within bound, false on timeout, so a stuck test fails rather than hangs;
    // returns at once if already open.
    bool wait(std::chrono::milliseconds bound = 5000ms) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, bound, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

} // namespace

class NotificationCenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesMatchExactlyAndCarryTheObject() {
        NotificationCenter center;
        std::vector<QString> seen;
        int payload = 0;
        // Matching is exact and case-sensitive: "ReachabilityChanged" and "reachabilityChanged "
        // with a trailing space do not reach this observer.
        auto exact = center.addObserver(QStringLiteral("reachabilityChanged"), [&](const Notification& n) {
            seen.push_back(n.name);
            // The object travels as std::any; std::any_cast<int> throws if a post carried another
            // type.
            payload = std::any_cast<int>(n.object);
        });
        std::vector<QString> all;
        // An empty name observes all names, so all three posts arrive.
        auto every = center.addObserver(QString(), [&](const Notification& n) { all.push_back(n.name); });
        center.post(QStringLiteral("ReachabilityChanged"), 1);
        center.post(QStringLiteral("reachabilityChanged "), 2);
        center.post(QStringLiteral("reachabilityChanged"), 42);
        QCOMPARE(seen, std::vector<QString>{QStringLiteral("reachabilityChanged")});
        QCOMPARE(payload, 42);
        QCOMPARE(all.size(), std::size_t(3));
    }

    void deliversSynchronouslyOnThePostingThread() {
        NotificationCenter center;
        std::thread::id deliveredOn;
        auto observation = center.addObserver(
            QStringLiteral("n"), [&](const Notification&) { deliveredOn = std::this_thread::get_id(); });
        std::thread::id poster;
        std::thread worker([&] {
            poster = std::this_thread::get_id();
            // Without a queue the observer runs inside post, so it records the worker's thread id.
            center.post(QStringLiteral("n"));
        });
        worker.join();
        QCOMPARE(deliveredOn, poster);
    }

    void observerWithAQueueIsCalledThere() {
        NotificationCenter center;
        ManualQueue queue;
        int calls = 0;
        bool onQueue = false;
        auto observation = center.addObserver(
            QStringLiteral("n"),
            [&](const Notification&) {
                ++calls;
                onQueue = queue.isCurrent();
            },
            &queue);
        // With a queue, post only enqueues: calls stays 0 until drain runs the one delivery,
        // during which queue.isCurrent() is true.
        center.post(QStringLiteral("n"));
        QCOMPARE(calls, 0);
        QCOMPARE(queue.drain(), std::size_t(1));
        QCOMPARE(calls, 1);
        QVERIFY(onQueue);

        // Removed while its delivery is still queued: never called.
        center.post(QStringLiteral("n"));
        // Reset while its delivery is still queued: the later drain skips it, leaving calls at 1.
        observation.reset();
        queue.drain();
        QCOMPARE(calls, 1);
    }

    void removalEndsDelivery() {
        NotificationCenter center;
        int calls = 0;
        auto observation = center.addObserver(QStringLiteral("n"), [&](const Notification&) { ++calls; });
        QVERIFY(observation.isActive());
        center.post(QStringLiteral("n"));
        // The move carries the registration: the source becomes inactive, but the second post
        // still reaches the observer.
        NotificationObservation moved = std::move(observation);
        QVERIFY(!observation.isActive());
        center.post(QStringLiteral("n"));
        moved.reset();
        QVERIFY(!moved.isActive());
        center.post(QStringLiteral("n"));
        // Calls come from the post before the move and the one after it; the post after reset adds
        // none.
        QCOMPARE(calls, 2);
        {
            // The handle is dropped at the end of the block, and destroying it removes the
            // observer, so the next post adds no call.
            auto scoped = center.addObserver(QStringLiteral("n"), [&](const Notification&) { ++calls; });
        }
        center.post(QStringLiteral("n"));
        QCOMPARE(calls, 2);
    }

    void observersMayRemoveAddAndPostFromInsideADelivery() {
        NotificationCenter center;
        std::vector<QString> log;
        NotificationObservation self;
        NotificationObservation second;
        NotificationObservation added;
        // In the first round self removes itself, removes second before it is called, adds a new
        // observer and posts "inner" re-entrantly. The log is then self, inner: second never runs,
        // and the added observer is not called in the round it joined. On the second post only
        // added remains, giving three entries.
        self = center.addObserver(QStringLiteral("n"), [&](const Notification&) {
            log.push_back(QStringLiteral("self"));
            self.reset();   // itself, mid-delivery: must not wait on its own thread
            second.reset(); // one not yet called in this round
            added = center.addObserver(QStringLiteral("n"),
                                       [&](const Notification&) { log.push_back(QStringLiteral("added")); });
            center.post(QStringLiteral("inner"));
        });
        second = center.addObserver(QStringLiteral("n"),
                                    [&](const Notification&) { log.push_back(QStringLiteral("second")); });
        auto inner = center.addObserver(QStringLiteral("inner"),
                                        [&](const Notification&) { log.push_back(QStringLiteral("inner")); });
        center.post(QStringLiteral("n"));
        QCOMPARE(log, (std::vector<QString>{QStringLiteral("self"), QStringLiteral("inner")}));
        center.post(QStringLiteral("n"));
        QCOMPARE(log.back(), QStringLiteral("added"));
        QCOMPARE(log.size(), std::size_t(3));
    }

    void removalWaitsForADeliveryOnAnotherThread() {
        NotificationCenter center;
        Gate entered;
        Gate release;
        std::atomic<bool> finished = false;
        std::atomic<int> callsAfterRemoval = 0;
        std::atomic<bool> removed = false;
        auto observation = center.addObserver(QStringLiteral("n"), [&](const Notification&) {
            if (removed)
                ++callsAfterRemoval;
            entered.open();
            release.wait();
            finished = true;
        });
        // The delivery may end only once the removal waits for it.
        std::atomic<bool> removalWaited = false;
        // The hook runs when a removal starts waiting; releasing the delivery there lets it finish
        // only once reset is really blocked, so finished being true after reset proves the wait.
        center.setRemovalWaitHookForTesting([&] {
            removalWaited = true;
            release.open();
        });
        std::thread poster([&] { center.post(QStringLiteral("n")); });
        // A failed check must not leave the thread running: it is let go and joined.
        const auto joinPoster = qScopeGuard([&] {
            release.open();
            if (poster.joinable())
                poster.join();
        });
        // Ensures the delivery is running on the poster thread before reset is called.
        QVERIFY(entered.wait());
        observation.reset();
        const bool finishedWhenResetReturned = finished;
        // A removal that did not wait left the delivery held; let it go before checking.
        release.open();
        removed = true;
        // Posted synchronously on this thread after removal; the removed observer must not be
        // called, so callsAfterRemoval stays 0.
        center.post(QStringLiteral("n"));
        poster.join();
        QVERIFY(removalWaited);
        // reset() returned only after the delivery on the other thread had finished.
        QVERIFY(finishedWhenResetReturned);
        QCOMPARE(callsAfterRemoval.load(), 0);
    }

    void concurrentPostAddAndRemove() {
        NotificationCenter center;
        std::atomic<bool> stop = false;
        std::atomic<long> deliveries = 0;
        std::atomic<int> lateCalls = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            // Three threads post without pause until stop is set.
            threads.emplace_back([&] {
                while (!stop)
                    center.post(QStringLiteral("n"), 1);
            });
        }
        for (int t = 0; t < 3; ++t) {
            // Three more threads each add and remove 300 observers, racing removal against the
            // posts.
            threads.emplace_back([&] {
                for (int i = 0; i < 300; ++i) {
                    // Each observer owns its counter: a call after removal would touch freed memory.
                    auto alive = std::make_shared<std::atomic<bool>>(true);
                    auto observation = center.addObserver(
                        QStringLiteral("n"), [&deliveries, &lateCalls, alive](const Notification&) {
                            if (!alive->load())
                                ++lateCalls;
                            ++deliveries;
                        });
                    std::this_thread::yield();
                    observation.reset();
                    // alive is cleared only after reset returns, so any call that sees false ran
                    // after removal finished.
                    alive->store(false);
                }
            });
        }
        // The add/remove threads are joined before stop is set, so posting overlaps all 900
        // removals.
        for (std::size_t t = 3; t < threads.size(); ++t)
            threads[t].join();
        stop = true;
        for (std::size_t t = 0; t < 3; ++t)
            threads[t].join();
        // A count above zero shows the observers were actually reached, so lateCalls being 0 means
        // something.
        QVERIFY(deliveries.load() > 0);
        QCOMPARE(lateCalls.load(), 0);
    }

    // The handle outlives the center it came from; resetting it afterwards must leave it inactive
    // without touching the destroyed center.
    void observationMayOutliveItsCentre() {
        NotificationObservation observation;
        {
            NotificationCenter center;
            observation = center.addObserver(QStringLiteral("n"), [](const Notification&) {});
        }
        observation.reset();
        QVERIFY(!observation.isActive());
    }

    void defaultCenterIsOneObject() {
        // Each call returns the same object, and an observer added there receives a post made
        // there.
        QCOMPARE(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
        int calls = 0;
        auto observation = NotificationCenter::defaultCenter().addObserver(
            QStringLiteral("precentProgressIndicator"), [&](const Notification&) { ++calls; });
        NotificationCenter::defaultCenter().post(QStringLiteral("precentProgressIndicator"));
        QCOMPARE(calls, 1);
    }
};

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "NotificationCenterTest.moc"
