/*
 * Tests PlatformProgress trees. A parent's fraction counts each child's fraction times the units
 * the child stands for. A child reaching its total is folded into its parent once. A per-thread
 * current progress adopts the first progress created while it is current. Observers run on the
 * thread that made the change, and only when a value changes. Cancelling spreads to children.
 * Forwarding overrides the setter and fraction to show the base calls them through the virtual
 * interface.
 */
#include "platform/runtime/PlatformProgress.h"

#include <QTest>
#include <thread>

using namespace signet;

namespace {

// Forwards every completed-count change, as a presenting subclass would.
class Forwarding final : public PlatformProgress {
public:
    using PlatformProgress::PlatformProgress;
    // Every value the overridden setter receives, in order.
    std::vector<std::int64_t> forwarded;
    void setCompletedUnitCount(std::int64_t value) override {
        // Stores through the base, so completedUnitCount still reads the new value.
        storeCompletedUnitCount(value);
        forwarded.push_back(value);
    }
    // A fixed 0.25, which the parent can only report if it asks the override.
    double fractionCompleted() const override { return 0.25; }
};

} // namespace

class PlatformProgressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fractionWeighsChildren_data();
    void fractionWeighsChildren();
    void finishedChildIsAbsorbedOnce();
    void currentProgressAdoptsTheFirstNewProgress();
    void resigningWithoutChildCountsThePendingUnits();
    void observersAreCalledOnTheChangingThread();
    void invalidatedObservationsAreNotCalled();
    void cancellingReachesChildren();
    void subclassSettersAndFractionAreUsed();
};

void PlatformProgressTest::fractionWeighsChildren_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("childCompleted");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("indeterminate");
    // The child has total 4 and stands for 2 units.
    QTest::newRow("nothing done") << 10LL << 0LL << 0LL << 0.0 << false;
    // The child at 2 of 4 is half done over its 2 units, adding 1: (3 + 1) / 10 = 0.4.
    QTest::newRow("half a child") << 10LL << 3LL << 2LL << 0.4 << false;
    // A total of 0 gives fraction 0 and counts as indeterminate, whatever the child has done.
    QTest::newRow("total zero") << 0LL << 0LL << 2LL << 0.0 << true;
    // 12 done of 10 is clamped to 1.0.
    QTest::newRow("over the total") << 10LL << 12LL << 0LL << 1.0 << false;
}

void PlatformProgressTest::fractionWeighsChildren() {
    QFETCH(qint64, total);
    QFETCH(qint64, completed);
    QFETCH(qint64, childCompleted);
    QFETCH(double, fraction);
    QFETCH(bool, indeterminate);
    auto parent = std::make_shared<PlatformProgress>(total);
    parent->setCompletedUnitCount(completed);
    auto child = std::make_shared<PlatformProgress>(4);
    parent->addChild(child, 2);
    child->setCompletedUnitCount(childCompleted);
    QCOMPARE(parent->fractionCompleted(), fraction);
    QCOMPARE(parent->isIndeterminate(), indeterminate);
}

void PlatformProgressTest::finishedChildIsAbsorbedOnce() {
    auto parent = std::make_shared<PlatformProgress>(10);
    auto child = std::make_shared<PlatformProgress>(4);
    // Adding the same child twice keeps one entry.
    parent->addChild(child, 5);
    parent->addChild(child, 5);
    QCOMPARE(parent->childCount(), 1u);
    // At 4 of 4 the child is finished: it is dropped and its 5 units are added to the parent's
    // completed count.
    child->setCompletedUnitCount(4);
    QCOMPARE(parent->childCount(), 0u);
    QCOMPARE(parent->completedUnitCount(), 5);
    // A child no longer held is not absorbed again, so completed stays 5.
    QVERIFY(!parent->absorbChild(child.get()));
    QCOMPARE(parent->completedUnitCount(), 5);

    auto second = std::make_shared<PlatformProgress>(4);
    parent->addChild(second, 5);
    // Absorbing a live child detaches it and credits its 5 units now; its later completion adds
    // nothing, giving 5 + 5 = 10 and a finished parent.
    QVERIFY(parent->absorbChild(second.get()));
    second->setCompletedUnitCount(4); // no longer a child: counted once
    QCOMPARE(parent->completedUnitCount(), 10);
    QVERIFY(parent->isFinished());
}

void PlatformProgressTest::currentProgressAdoptsTheFirstNewProgress() {
    QVERIFY(!PlatformProgress::current());
    auto parent = std::make_shared<PlatformProgress>(10);
    // While current, the next progress made by withTotalUnitCount becomes a child standing for 6
    // units.
    parent->becomeCurrent(6);
    QCOMPARE(PlatformProgress::current(), parent);
    auto first = PlatformProgress::withTotalUnitCount(2);
    // Only the first new progress is adopted; second stays unattached.
    auto second = PlatformProgress::withTotalUnitCount(2);
    QCOMPARE(parent->childCount(), 1u);
    std::shared_ptr<PlatformProgress> elsewhere;
    // Current is per thread: another thread sees none.
    std::thread([&] { elsewhere = PlatformProgress::current(); }).join();
    QVERIFY(!elsewhere); // per thread
    parent->resignCurrent();
    QVERIFY(!PlatformProgress::current());
    first->setCompletedUnitCount(1);
    // first at 1 of 2 is half of its 6 units: 3 / 10 = 0.3.
    QCOMPARE(parent->fractionCompleted(), 0.3);
    second->setCompletedUnitCount(2);
    // second was never a child, so finishing it leaves the parent at 0.
    QCOMPARE(parent->completedUnitCount(), 0);
}

void PlatformProgressTest::resigningWithoutChildCountsThePendingUnits() {
    auto outer = std::make_shared<PlatformProgress>(10);
    auto inner = std::make_shared<PlatformProgress>(10);
    outer->becomeCurrent(3);
    inner->becomeCurrent(4);
    // Current works as a stack: resigning a progress that is not innermost is ignored, and
    // resigning inner restores outer.
    outer->resignCurrent(); // not the innermost: ignored
    QCOMPARE(PlatformProgress::current(), inner);
    inner->resignCurrent();
    // No child was adopted while inner was current, so resigning adds its 4 pending units to its
    // own completed count.
    QCOMPARE(inner->completedUnitCount(), 4);
    QCOMPARE(PlatformProgress::current(), outer);
    outer->resignCurrent();
    QCOMPARE(outer->completedUnitCount(), 3);
}

void PlatformProgressTest::observersAreCalledOnTheChangingThread() {
    auto parent = std::make_shared<PlatformProgress>(2);
    auto child = std::make_shared<PlatformProgress>(10);
    parent->addChild(child, 1);
    std::vector<std::thread::id> fractionThreads;
    int completed = 0;
    int indeterminate = 0;
    int texts = 0;
    // The parent's fraction observer fires for a change made on the child.
    auto a = parent->observe(ProgressKey::FractionCompleted,
                             [&] { fractionThreads.push_back(std::this_thread::get_id()); });
    auto b = child->observe(ProgressKey::CompletedUnitCount, [&] { ++completed; });
    auto c = child->observe(ProgressKey::Indeterminate, [&] { ++indeterminate; });
    auto d = child->observe(ProgressKey::LocalizedAdditionalDescription, [&] { ++texts; });
    std::thread::id worker;
    std::thread([&] {
        worker = std::this_thread::get_id();
        child->setCompletedUnitCount(5);
    }).join();
    // Called once, on the worker thread that set the child's count.
    QCOMPARE(fractionThreads, std::vector<std::thread::id>{worker});
    QCOMPARE(completed, 1);
    // Setting an equal value does not notify.
    child->setCompletedUnitCount(5); // unchanged
    QCOMPARE(completed, 1);
    child->setLocalizedAdditionalDescription("x");
    QCOMPARE(texts, 1);
    QCOMPARE(indeterminate, 0);
    child->setTotalUnitCount(0);
    child->setCompletedUnitCount(0);
    QCOMPARE(indeterminate, 1);
}

void PlatformProgressTest::invalidatedObservationsAreNotCalled() {
    auto progress = std::make_shared<PlatformProgress>(10);
    int calls = 0;
    auto observation = progress->observe(ProgressKey::CompletedUnitCount, [&] { ++calls; });
    progress->setCompletedUnitCount(1);
    QVERIFY(observation.isValid());
    // After invalidate, and after the scoped observation is destroyed, no calls are made: only the
    // first change counted.
    observation.invalidate();
    QVERIFY(!observation.isValid());
    progress->setCompletedUnitCount(2);
    {
        auto scoped = progress->observe(ProgressKey::CompletedUnitCount, [&] { ++calls; });
    }
    progress->setCompletedUnitCount(3);
    QCOMPARE(calls, 1);
    auto outlives = progress->observe(ProgressKey::CompletedUnitCount, [] {});
    // Invalidating after the progress is gone must do nothing.
    progress.reset();
    outlives.invalidate(); // after the progress went away
}

void PlatformProgressTest::cancellingReachesChildren() {
    auto parent = std::make_shared<PlatformProgress>(2);
    auto child = std::make_shared<PlatformProgress>(2);
    parent->addChild(child, 1);
    int cancellations = 0;
    auto observation = child->observe(ProgressKey::Cancelled, [&] { ++cancellations; });
    // The second cancel changes nothing, so the child's observer fires once.
    parent->cancel();
    parent->cancel();
    QVERIFY(parent->isCancelled());
    QVERIFY(child->isCancelled());
    QCOMPARE(cancellations, 1);
}

void PlatformProgressTest::subclassSettersAndFractionAreUsed() {
    auto parent = std::make_shared<PlatformProgress>(4);
    auto child = std::make_shared<Forwarding>(10);
    parent->addChild(child, 4);
    // The child's override 0.25 times its 4 units over the parent's total of 4 gives 0.25.
    QCOMPARE(parent->fractionCompleted(), 0.25); // asks the subclass
    parent->becomeCurrent(1);
    parent->resignCurrent();
    child->setCompletedUnitCount(3);
    // The override saw only the 3 set directly; the parent's becomeCurrent and resignCurrent did
    // not call into the child.
    QCOMPARE(child->forwarded, std::vector<std::int64_t>{3});
    QCOMPARE(child->completedUnitCount(), 3);
}

QTEST_GUILESS_MAIN(PlatformProgressTest)
#include "PlatformProgressTest.moc"
