/*
 * Tests a progress tree node: unit counts, fractions that add unfinished children weighted by
 * their portion of the parent, completion that detaches a child and completes its parent in turn,
 * granularity limits on fraction notifications, cancellation across descendants, saturating counts
 * and observer registration. Observers are told on manual queues, so each test decides when
 * handlers run. FractionLog gathers fraction notifications and returns their running total on each
 * drain.
 */
#include "shared/TkProgress.h"
#include "platform/runtime/Dispatch.h"

#include <limits>
#include <QTest>
#include <thread>

using namespace signet;

namespace {

// The arguments of one fraction notification.
struct Told {
    std::int64_t completed;
    std::int64_t total;
    double fraction;
};

// Records what a node's fraction observers are told on a queue the test drains.
struct FractionLog {
    // Each log has its own queue, so draining one log never runs another's handlers.
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::vector<Told> told;

    // Returns the identifier needed to remove this observer later.
    ProgressObserverIdentifier watch(const TkProgress::Ptr& node) {
        return node->addFractionCompletedObserver(queue, [this](std::int64_t c, std::int64_t t, double f) {
            told.push_back({c, t, f});
        });
    }
    // Returns the number recorded so far across all drains, not just this one, so an unchanged
    // result means nothing new was told.
    std::size_t drain() {
        queue->drain();
        return told.size();
    }
};

} // namespace

class TkProgressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newNodeCountsAndIndeterminacy();
    void fractionWeighsUnfinishedChildren_data();
    void fractionWeighsUnfinishedChildren();
    void completedAboveTotalIsNotCompletion();
    void finishedChildLeavesAndCompletesItsParentInTurn();
    void completionReachesParentWhateverTheChildsGranularity();
    void smallChangesAddUpToTheGranularity();
    void zeroGranularityTellsEveryUpdate();
    void granularityOverAHundredSteps();
    void addingAChildTwiceChangesNothing();
    void cancellingReachesEveryDescendant();
    void countsSaturateInsteadOfOverflowing();
    void attachedSubtreeSharesTheParentsLock();
    void removingUnknownIdentifiersChangesNothing();
    void observersOnTwoQueuesAreToldTheSameValues();
    void handlersGetTheValuesOfTheirAnnouncement();
    void descriptionObserversAreToldBothTextsWhole();
};

// Per this test, total 0 reads as fraction 1.0 and indeterminate, and a new node's default
// granularity is 0.01.
void TkProgressTest::newNodeCountsAndIndeterminacy() {
    auto empty = TkProgress::create(0);
    QCOMPARE(empty->fractionCompleted(), 1.0);
    QVERIFY(empty->isIndeterminate());
    auto ten = TkProgress::create(10);
    QCOMPARE(ten->fractionCompleted(), 0.0);
    QVERIFY(!ten->isIndeterminate());
    QCOMPARE(ten->totalUnitCount(), 10);
    QCOMPARE(ten->completedUnitCount(), 0);
    QCOMPARE(ten->granularity(), 0.01);
    QVERIFY(!ten->parent());
}

// Row one: 5/10 is 0.5, and the child's 1/2 times portion 4 over total 10 adds 0.2, giving 0.7.
// Row two: the child reports 1.0, times 10/10 adds 1.0 to 0.5. Row three: completed equal to total
// gives 1.0 and ignores the child. Row four: total 0 with completed -1 gives 0.0.
void TkProgressTest::fractionWeighsUnfinishedChildren_data() {
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("completed");
    QTest::addColumn<qint64>("childTotal");
    QTest::addColumn<qint64>("childCompleted");
    QTest::addColumn<qint64>("portion");
    QTest::addColumn<double>("fraction");
    QTest::newRow("half-done child of portion 4") << 10LL << 5LL << 2LL << 1LL << 4LL << 0.7;
    // A child above its total reports 1.0 but never completes, so it stays and is not clamped.
    QTest::newRow("unfinished child at 1.0 over the open units") << 10LL << 5LL << 2LL << 3LL << 10LL << 1.5;
    QTest::newRow("completed at total ignores children") << 4LL << 4LL << 2LL << 1LL << 4LL << 1.0;
    QTest::newRow("negative completed over total 0") << 0LL << -1LL << 2LL << 1LL << 4LL << 0.0;
}

void TkProgressTest::fractionWeighsUnfinishedChildren() {
    QFETCH(qint64, total);
    QFETCH(qint64, completed);
    QFETCH(qint64, childTotal);
    QFETCH(qint64, childCompleted);
    QFETCH(qint64, portion);
    QFETCH(double, fraction);
    auto root = TkProgress::create(total);
    root->setCompletedUnitCount(completed);
    auto child = TkProgress::create(childTotal, root, portion);
    child->setCompletedUnitCount(childCompleted);
    QCOMPARE(root->fractionCompleted(), fraction);
}

// 11 of 10 reports 1.0 but does not complete: the child stays attached and adds nothing to the
// parent's count.
void TkProgressTest::completedAboveTotalIsNotCompletion() {
    auto root = TkProgress::create(1);
    auto child = TkProgress::create(10, root, 1);
    child->setCompletedUnitCount(11);
    QCOMPARE(child->fractionCompleted(), 1.0);
    QCOMPARE(child->parent(), root);
    QCOMPARE(root->children().size(), 1u);
    QCOMPARE(root->completedUnitCount(), 0);
}

// The child at 100 of 100 detaches and adds its portion 1, so the parent reaches 1 of 1 and
// detaches in turn, adding its 3 to the grandparent: 3/4 = 0.75. The parent's observer is told
// once.
void TkProgressTest::finishedChildLeavesAndCompletesItsParentInTurn() {
    auto grandparent = TkProgress::create(4);
    auto parent = TkProgress::create(1, grandparent, 3);
    auto child = TkProgress::create(100, parent, 1);
    FractionLog parentLog;
    parentLog.watch(parent);

    child->setCompletedUnitCount(100);

    QVERIFY(!child->parent());
    QVERIFY(parent->children().empty());
    QCOMPARE(parent->completedUnitCount(), 1);
    QVERIFY(!parent->parent());
    QVERIFY(grandparent->children().empty());
    QCOMPARE(grandparent->completedUnitCount(), 3);
    QCOMPARE(grandparent->fractionCompleted(), 0.75);
    QCOMPARE(parentLog.drain(), 1u);
    QCOMPARE(parentLog.told[0].fraction, 1.0);
    QCOMPARE(parentLog.told[0].completed, 1);

    // A detached node keeps working as a root; its changes no longer reach the former parent.
    child->setTotalUnitCount(200);
    // 100 of 200 after detaching gives 0.5.
    QCOMPARE(child->fractionCompleted(), 0.5);
    QCOMPARE(parent->completedUnitCount(), 1);
}

// The parent's granularity is 0.5; the child keeps the default 0.01.
void TkProgressTest::completionReachesParentWhateverTheChildsGranularity() {
    auto parent = TkProgress::create(1, 0.5);
    auto child = TkProgress::create(1000, parent, 1);
    FractionLog childLog;
    FractionLog parentLog;
    childLog.watch(child);
    parentLog.watch(parent);

    // 0.995 is told to the child, and the parent's fraction 0.995, up from 0.0 by more than 0.5,
    // is told too.
    child->setCompletedUnitCount(995);
    QCOMPARE(childLog.drain(), 1u);
    QCOMPARE(parentLog.drain(), 1u);
    QCOMPARE(parentLog.told[0].fraction, 0.995);

    // A move of 0.005 is below the child's granularity and is not told to it; even so, the child
    // completes, detaches and adds its unit to the parent.
    child->setCompletedUnitCount(1000);
    QCOMPARE(childLog.drain(), 1u); // 0.005 is below the child's granularity
    QCOMPARE(parent->completedUnitCount(), 1);
    QVERIFY(!child->parent());
    QCOMPARE(parentLog.drain(), 1u); // 1.0 differs from the last told 0.0 by the parent's 0.5
}

// Total 1000 at default granularity: 5 gives 0.005, under 0.01, so nothing; 12 gives 0.012, which
// is told.
void TkProgressTest::smallChangesAddUpToTheGranularity() {
    auto node = TkProgress::create(1000);
    FractionLog log;
    log.watch(node);
    node->setCompletedUnitCount(5);
    QCOMPARE(log.drain(), 0u);
    node->setCompletedUnitCount(12);
    QCOMPARE(log.drain(), 1u);
    QCOMPARE(log.told[0].completed, 12);
    QCOMPARE(log.told[0].total, 1000);
    QCOMPARE(log.told[0].fraction, 0.012);
    node->setCompletedUnitCount(20);
    QCOMPARE(log.drain(), 1u); // 0.008 from the last told value
}

// With granularity 0, each setter call is told, even ones that leave the values unchanged, so
// three calls give three notifications.
void TkProgressTest::zeroGranularityTellsEveryUpdate() {
    auto node = TkProgress::create(10, 0.0);
    FractionLog log;
    log.watch(node);
    node->setCompletedUnitCount(3);
    node->setCompletedUnitCount(3);
    node->setTotalUnitCount(10);
    QCOMPARE(log.drain(), 3u);
}

void TkProgressTest::granularityOverAHundredSteps() {
    auto node = TkProgress::create(100);
    FractionLog log;
    log.watch(node);
    std::vector<double> stepFractions;
    for (int step = 1; step <= 100; ++step) {
        node->setCompletedUnitCount(step);
        stepFractions.push_back(step / 100.0);
    }
    log.drain();

    // Walk the steps with the rule: told exactly when the step differs from the last told value by
    // at least 0.01 in floating point; a step that is not told leaves the older value to compare with.
    double lastTold = 0.0;
    std::size_t toldIndex = 0;
    int skipped = 0;
    for (double fraction : stepFractions) {
        // The reference rule compares in floating point, so step / 100.0 minus the last told value
        // can fall just under 0.01 and be skipped, as the real node does.
        if (std::abs(fraction - lastTold) >= 0.01) {
            QVERIFY2(toldIndex < log.told.size(), qPrintable(QString::number(fraction)));
            QCOMPARE(log.told[toldIndex++].fraction, fraction);
            lastTold = fraction;
        } else {
            ++skipped;
        }
    }
    QCOMPARE(toldIndex, log.told.size());
    QVERIFY(skipped > 0); // some steps of 0.01 round below it
    QCOMPARE(log.told.back().fraction, 1.0);
    QCOMPARE(log.told.back().completed, 100);
}

// The second addChild is ignored: still one child, and the portion stays 3, not 7.
void TkProgressTest::addingAChildTwiceChangesNothing() {
    auto root = TkProgress::create(10);
    auto child = TkProgress::create(4, root, 3);
    root->addChild(child, 7);
    QCOMPARE(root->children().size(), 1u);
    QCOMPARE(child->portionOfParent(), 3);
}

// Cancelling the root tells the root's description observer, then the cancellation observers from
// root down to grandchild, all through the queue. Descendants report cancelled through their
// ancestors.
void TkProgressTest::cancellingReachesEveryDescendant() {
    auto root = TkProgress::create(10);
    auto child = TkProgress::create(10, root, 5);
    auto grandchild = TkProgress::create(10, child, 5);
    auto queue = std::make_shared<ManualQueue>();
    QStringList order;
    root->addDescriptionObserver(queue, [&](const QString&, const QString&) { order << "root description"; });
    root->addCancellationObserver(queue, [&] { order << "root"; });
    child->addCancellationObserver(queue, [&] { order << "child"; });
    grandchild->addCancellationObserver(queue, [&] { order << "grandchild"; });

    root->cancel();
    QVERIFY(order.isEmpty()); // never on the announcing thread directly
    queue->drain();
    QCOMPARE(order, (QStringList{"root description", "root", "child", "grandchild"}));
    QVERIFY(root->isCancelled());
    QVERIFY(child->isCancelled());
    QVERIFY(grandchild->isCancelled());

    // The descendant's own flag stayed clear: once detached it no longer reports cancelled.
    grandchild->setCompletedUnitCount(10);
    QVERIFY(!grandchild->parent());
    QVERIFY(!grandchild->isCancelled());
}

// Expects max - 1 plus 5 to stop at max and an unsigned increment of uint64 max to leave max. A
// child of portion max completing adds max to a parent at max - 1, which also stops at max.
void TkProgressTest::countsSaturateInsteadOfOverflowing() {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    auto node = TkProgress::create(max);
    node->setCompletedUnitCount(max - 1);
    node->incrementCompletedUnitCount(5);
    QCOMPARE(node->completedUnitCount(), max);
    node->incrementCompletedUnitCount(std::numeric_limits<std::uint64_t>::max());
    QCOMPARE(node->completedUnitCount(), max);

    auto parent = TkProgress::create(max);
    parent->setCompletedUnitCount(max - 1);
    auto child = TkProgress::create(1, parent, max);
    child->setCompletedUnitCount(1);
    QCOMPARE(parent->completedUnitCount(), max);
}

void TkProgressTest::attachedSubtreeSharesTheParentsLock() {
    // A node that already has children is attached: the root's fraction then reads the grandchildren,
    // so their updates must be serialised with the root's readers and writers.
    auto root = TkProgress::create(1000000);
    auto middle = TkProgress::create(2);
    std::vector<TkProgress::Ptr> leaves{TkProgress::create(50000, middle, 1),
                                        TkProgress::create(50000, middle, 1)};
    root->addChild(middle, 1000);

    std::vector<std::thread> threads;
    for (const auto& leaf : leaves)
        threads.emplace_back([leaf] {
            for (int i = 0; i < 50000; ++i)
                leaf->incrementCompletedUnitCount(1);
        });
    // Root increments run alongside the leaf increments; their 20000 units give 0.02 of the root's
    // total.
    threads.emplace_back([root] {
        for (int i = 0; i < 20000; ++i)
            root->incrementCompletedUnitCount(1);
    });
    double lastRead = 0.0;
    // lastRead is written only by this thread and read after join. It is the largest fraction any
    // reader saw, and it must not pass the final 0.021.
    threads.emplace_back([root, &lastRead] {
        for (int i = 0; i < 20000; ++i)
            lastRead = std::max(lastRead, root->fractionCompleted());
    });
    for (auto& thread : threads)
        thread.join();
    // Each leaf at 50000 of 50000 completes, so middle reaches 2 of 2 and its children leave.
    QCOMPARE(middle->completedUnitCount(), 2);
    QVERIFY(middle->children().empty());
    // Attaching sets no parent, so the finished middle node stays in the root's list at 1.0.
    QCOMPARE(root->completedUnitCount(), 20000);
    // 20000 / 1000000 = 0.02, plus the finished middle at 1.0 times portion 1000 over 1000000 =
    // 0.001.
    QCOMPARE(root->fractionCompleted(), 0.021);
    QVERIFY(lastRead <= 0.021);
}

// Removing with another kind's identifier, an empty identifier or an unknown UUID leaves both
// observers registered, so each is told once. Removing the fraction observer twice is harmless,
// and the later update adds nothing to the log.
void TkProgressTest::removingUnknownIdentifiersChangesNothing() {
    auto node = TkProgress::create(10, 0.0);
    FractionLog log;
    const auto fraction = log.watch(node);
    auto queue = std::make_shared<ManualQueue>();
    int descriptions = 0;
    const auto description =
        node->addDescriptionObserver(queue, [&](const QString&, const QString&) { ++descriptions; });

    node->removeFractionCompletedObserver(description); // another kind's identifier
    node->removeDescriptionObserver(fraction);
    node->removeFractionCompletedObserver(ProgressObserverIdentifier{});
    node->removeFractionCompletedObserver({QUuid::createUuid()});
    node->setCompletedUnitCount(1);
    node->setLocalizedDescription("x");
    QCOMPARE(log.drain(), 1u);
    queue->drain();
    QCOMPARE(descriptions, 1);

    node->removeFractionCompletedObserver(fraction);
    node->removeFractionCompletedObserver(fraction); // already removed
    node->setCompletedUnitCount(2);
    QCOMPARE(log.drain(), 1u);
}

// Two observers on separate queues each receive the same completed, total and fraction: 2, 8 and
// 0.25.
void TkProgressTest::observersOnTwoQueuesAreToldTheSameValues() {
    auto node = TkProgress::create(8);
    FractionLog first;
    FractionLog second;
    first.watch(node);
    second.watch(node);
    node->setCompletedUnitCount(2);
    QCOMPARE(first.drain(), 1u);
    QCOMPARE(second.drain(), 1u);
    QCOMPARE(first.told[0].completed, second.told[0].completed);
    QCOMPARE(first.told[0].total, 8);
    QCOMPARE(second.told[0].total, 8);
    QCOMPARE(first.told[0].fraction, 0.25);
    QCOMPARE(second.told[0].fraction, 0.25);
}

// Handlers run only after both updates yet receive the values of their own announcement, 4 then 8.
// The update made before registering is never told.
void TkProgressTest::handlersGetTheValuesOfTheirAnnouncement() {
    auto node = TkProgress::create(10);
    FractionLog log;
    node->setCompletedUnitCount(1); // before registering: never told
    log.watch(node);
    node->setCompletedUnitCount(4);
    node->setCompletedUnitCount(8);
    QCOMPARE(log.drain(), 2u);
    QCOMPARE(log.told[0].completed, 4);
    QCOMPARE(log.told[0].fraction, 0.4);
    QCOMPARE(log.told[1].completed, 8);
}

// Each change tells both current texts: first "Expanding" with an empty additional text, then
// both.
void TkProgressTest::descriptionObserversAreToldBothTextsWhole() {
    auto node = TkProgress::create(10);
    auto queue = std::make_shared<ManualQueue>();
    QList<QPair<QString, QString>> told;
    node->addDescriptionObserver(queue, [&](const QString& d, const QString& a) { told.append({d, a}); });
    node->setLocalizedDescription("Expanding");
    node->setLocalizedAdditionalDescription("2 of 3");
    queue->drain();
    QCOMPARE(told.size(), 2);
    QCOMPARE(told[0], qMakePair(QString("Expanding"), QString()));
    QCOMPARE(told[1], qMakePair(QString("Expanding"), QString("2 of 3")));
    QCOMPARE(node->localizedAdditionalDescription(), QString("2 of 3"));
}

QTEST_GUILESS_MAIN(TkProgressTest)
#include "TkProgressTest.moc"
