/*
 * Tests Future<int, Failure>, a promise that settles once through Resolver handles passed to the
 * function given to make. Observers run in the order they were added when the promise settles, at
 * once if it is already settled, or later through a queue when one is given. Most tests copy the
 * resolver out of that function and settle the promise afterwards, from the test body or another
 * thread. The Futures::all, any and first combinators are checked for the order of their values,
 * how they handle failures and what they do with no inputs.
 */
#include "shared/Future.h"

#include "platform/runtime/Dispatch.h"

#include <QTest>

#include <atomic>
#include <barrier>
#include <stdexcept>
#include <string>
#include <thread>

using namespace signet;

namespace {

// Error type whose code shows which rejection was kept.
struct Failure {
    int code = 0;
};

using IntFuture = Future<int, Failure>;

} // namespace

class FutureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvingTwiceKeepsTheFirstValue() {
        std::optional<IntFuture::Resolver> resolver;
        // The resolver is copied out so the test chooses when to settle; it is set as soon as make
        // returns.
        auto future = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        std::vector<int> seen;
        future->onSuccess([&](int v) { seen.push_back(v); });
        resolver->resolve(1);
        // Only the first settlement counts: observers see 1 once and the value stays 1.
        resolver->resolve(2);
        QCOMPARE(seen, std::vector<int>{1});
        QCOMPARE(future->value(), std::optional<int>(1));
    }

    void rejectingAfterResolvingIsIgnored() {
        std::optional<IntFuture::Resolver> resolver;
        auto future = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        int errors = 0;
        future->onError([&](const Failure&) { ++errors; });
        resolver->resolve(5);
        resolver->reject({7});
        QCOMPARE(errors, 0);
        QVERIFY(!future->error());
        QCOMPARE(future->value(), std::optional<int>(5));
    }

    void resolverCopiesShareOneSettlement() {
        std::optional<IntFuture::Resolver> resolver;
        auto future = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        // Copies of a resolver share one settlement, so the copy's earlier reject wins over the
        // later resolve.
        IntFuture::Resolver copy = *resolver;
        copy.reject({3});
        resolver->resolve(1);
        QVERIFY(!future->value());
        QCOMPARE(future->error()->code, 3);
    }

    void observersAddedBeforeRunInOrderOnceOnTheSettlingThread() {
        std::optional<IntFuture::Resolver> resolver;
        auto future = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        std::vector<int> order;
        std::thread::id ranOn;
        // Each onSuccess returns the future, so observers chain, and they run in the order they
        // were added.
        future->onSuccess([&](int) { order.push_back(1); })
            ->onSuccess([&](int) { order.push_back(2); })
            ->onSuccess([&](int) {
                order.push_back(3);
                ranOn = std::this_thread::get_id();
            });
        std::thread::id settler;
        // The settling thread runs the observers, so ranOn must equal the worker's id.
        std::thread worker([&] {
            settler = std::this_thread::get_id();
            resolver->resolve(9);
        });
        worker.join();
        QCOMPARE(order, (std::vector<int>{1, 2, 3}));
        QCOMPARE(ranOn, settler);
    }

    void observerAddedAfterSettlingRunsAtOnce() {
        // The function resolves while make runs, so the future is already settled and a new
        // observer runs inside onSuccess.
        auto future = IntFuture::make([](IntFuture::Resolver r) { r.resolve(4); });
        QCOMPARE(future->value(), std::optional<int>(4));
        int seen = 0;
        future->onSuccess([&](int v) { seen = v; });
        QCOMPARE(seen, 4);

        // An observer added from inside the settling call runs at once, too.
        std::optional<IntFuture::Resolver> resolver;
        auto later = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        int nested = 0;
        // An observer added while observers are running runs at once, so nested becomes 8 before
        // resolve returns.
        later->onSuccess([&](int) { later->onSuccess([&](int v) { nested = v; }); });
        resolver->resolve(8);
        QCOMPARE(nested, 8);
    }

    void valueObserverOfARejectedPromiseNeverRuns() {
        auto future = IntFuture::make([](IntFuture::Resolver r) { r.reject({1}); });
        int values = 0;
        int errors = 0;
        // A rejection skips value observers; the error observer adds code 1.
        future->onSuccess([&](int) { ++values; })->onError([&](const Failure& f) { errors += f.code; });
        QCOMPARE(values, 0);
        QCOMPARE(errors, 1);
    }

    void queuedObserversNeverRunInsideTheCall() {
        ManualQueue queue;
        auto future = IntFuture::make([](IntFuture::Resolver r) { r.resolve(6); });
        int seen = 0;
        // A queued observer does not run inside onSuccess even when the future is settled; the
        // single drain runs it.
        future->onSuccess(queue, [&](int v) { seen = v; });
        QCOMPARE(seen, 0);
        QCOMPARE(queue.drain(), std::size_t(1));
        QCOMPARE(seen, 6);

        std::optional<IntFuture::Resolver> resolver;
        auto pending = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        int error = 0;
        pending->onError(queue, [&](const Failure& f) { error = f.code; });
        resolver->reject({2});
        QCOMPARE(error, 0);
        queue.drain();
        QCOMPARE(error, 2);
    }

    void resolverFunctionOnAQueueRunsAfterCreation() {
        ManualQueue queue;
        bool called = false;
        // With a queue, make defers the resolver function until the queue is drained.
        auto future = IntFuture::make(queue, [&](IntFuture::Resolver r) {
            called = true;
            r.resolve(3);
        });
        QVERIFY(!called);
        QVERIFY(!future->value());
        queue.drain();
        QCOMPARE(future->value(), std::optional<int>(3));
    }

    void unusedResolverLeavesThePromisePending() {
        // A resolver that is dropped without settling leaves the future pending, so no observer
        // runs.
        auto future = IntFuture::make([](IntFuture::Resolver) {});
        bool called = false;
        future->onComplete([&](std::optional<int>, std::optional<Failure>) { called = true; });
        QVERIFY(!called);
        QVERIFY(!future->value());
        QVERIFY(!future->error());
    }

    void onCompleteReportsEitherOutcome() {
        std::optional<int> value;
        std::optional<Failure> error;
        IntFuture::make([](IntFuture::Resolver r) {
            r.reject({4});
        })->onComplete([&](std::optional<int> v, std::optional<Failure> e) {
            value = v;
            error = e;
        });
        QVERIFY(!value);
        QCOMPARE(error->code, 4);

        std::optional<IntFuture::Resolver> resolver;
        auto future = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
        int calls = 0;
        future->onComplete([&](std::optional<int> v, std::optional<Failure> e) {
            ++calls;
            value = v;
            error = e;
        });
        resolver->resolve(2);
        // The reject after resolve is ignored, so there is one call with value 2 and no error.
        resolver->reject({1});
        QCOMPARE(calls, 1);
        QCOMPARE(value, std::optional<int>(2));
        QVERIFY(!error);
    }

    void voidValue() {
        using Done = Future<std::monostate, Failure>;
        int calls = 0;
        Done::make([](Done::Resolver r) { r.resolve(); })->onSuccess([&](std::monostate) { ++calls; });
        QCOMPARE(calls, 1);
    }

    // Settling races adding observers: each observer must run exactly once, wherever it lands.
    void settleRacesAddingObservers() {
        // 300 rounds give the settler and the adder many interleavings; the barrier releases both
        // together, and the counters are atomic because observers may run on either thread.
        for (int round = 0; round < 300; ++round) {
            std::optional<IntFuture::Resolver> resolver;
            auto future = IntFuture::make([&](IntFuture::Resolver r) { resolver = r; });
            constexpr int kObservers = 50;
            std::vector<std::atomic<int>> calls(kObservers);
            std::barrier start(2);
            std::thread settler([&] {
                start.arrive_and_wait();
                resolver->resolve(round);
            });
            std::thread adder([&] {
                start.arrive_and_wait();
                for (int i = 0; i < kObservers; ++i)
                    future->onSuccess([&calls, i](int) { ++calls[std::size_t(i)]; });
            });
            settler.join();
            adder.join();
            for (int i = 0; i < kObservers; ++i)
                QCOMPARE(calls[std::size_t(i)].load(), 1);
        }
    }

    void allOverInputsWithAFailure() {
        std::vector<IntFuture::Resolver> resolvers;
        std::vector<std::shared_ptr<IntFuture>> inputs;
        for (int i = 0; i < 3; ++i)
            inputs.push_back(IntFuture::make([&](IntFuture::Resolver r) { resolvers.push_back(r); }));
        // all waits for every input. Trace: resolving 30 and rejecting 10 leave it pending, and
        // resolving 20 then rejects it with the one failure, code 10.
        auto all = Futures::all(inputs);
        std::optional<std::vector<int>> values;
        std::optional<std::vector<Failure>> errors;
        all->onSuccess([&](const auto& c) { values = c.rawValue; })->onError([&](const auto& c) {
            errors = c.rawValue;
        });
        resolvers[2].resolve(30);
        resolvers[0].reject({10});
        QVERIFY(!errors);
        resolvers[1].resolve(20);
        QVERIFY(!values);
        QCOMPARE(errors->size(), std::size_t(1));
        QCOMPARE(errors->front().code, 10);
    }

    void allOfSuccessesGivesValuesInSettlingOrder() {
        std::vector<IntFuture::Resolver> resolvers;
        std::vector<std::shared_ptr<IntFuture>> inputs;
        for (int i = 0; i < 3; ++i)
            inputs.push_back(IntFuture::make([&](IntFuture::Resolver r) { resolvers.push_back(r); }));
        std::optional<std::vector<int>> values;
        // Values come in the order the inputs settled, {2, 3, 1}, not in input order.
        Futures::all(inputs)->onSuccess([&](const auto& c) { values = c.rawValue; });
        resolvers[1].resolve(2);
        resolvers[2].resolve(3);
        resolvers[0].resolve(1);
        QCOMPARE(values, (std::vector<int>{2, 3, 1}));
    }

    void anyKeepsTheValuesThatArrived() {
        std::vector<IntFuture::Resolver> resolvers;
        std::vector<std::shared_ptr<IntFuture>> inputs;
        for (int i = 0; i < 3; ++i)
            inputs.push_back(IntFuture::make([&](IntFuture::Resolver r) { resolvers.push_back(r); }));
        std::optional<std::vector<int>> values;
        // any waits for every input and succeeds with the values that arrived, {30, 20}. It
        // rejects with all failures only when every input failed.
        Futures::any(inputs)->onSuccess([&](const auto& c) { values = c.rawValue; });
        resolvers[2].resolve(30);
        resolvers[0].reject({10});
        QVERIFY(!values);
        resolvers[1].resolve(20);
        QCOMPARE(values, (std::vector<int>{30, 20}));

        // Only failures: rejected with all of them.
        auto failed = Futures::any(std::vector<std::shared_ptr<IntFuture>>{
            IntFuture::make([](IntFuture::Resolver r) { r.reject({1}); }),
            IntFuture::make([](IntFuture::Resolver r) { r.reject({2}); })});
        QCOMPARE(failed->error()->rawValue.size(), std::size_t(2));
    }

    void firstSettlementDecides() {
        std::vector<IntFuture::Resolver> resolvers;
        std::vector<std::shared_ptr<IntFuture>> inputs;
        for (int i = 0; i < 2; ++i)
            inputs.push_back(IntFuture::make([&](IntFuture::Resolver r) { resolvers.push_back(r); }));
        // The first input to settle decides, even when it is a rejection; the later resolve of
        // input 0 is ignored.
        auto first = Futures::first(inputs);
        resolvers[1].reject({5});
        resolvers[0].resolve(1);
        QVERIFY(!first->value());
        QCOMPARE(first->error()->code, 5);
    }

    void combinatorsOfNothingNeverSettle() {
        // With no inputs, none of the combinators ever settles.
        const std::vector<std::shared_ptr<IntFuture>> none;
        auto all = Futures::all(none);
        auto any = Futures::any(none);
        auto first = Futures::first(none);
        QVERIFY(!all->value() && !all->error());
        QVERIFY(!any->value() && !any->error());
        QVERIFY(!first->value() && !first->error());
    }
};

// The Future tests need no widgets, so QTEST_GUILESS_MAIN is enough.
QTEST_GUILESS_MAIN(FutureTest)
#include "FutureTest.moc"
