/*
 * Tests TkProgress nodes in two roles. In one, a node wraps a PlatformProgress and is
 * "platform-backed". In the other, a native node hands out a presenting PlatformProgress that
 * follows it. ManualQueue holds queued work until the test drains it, so each test can check the
 * state before and after deferred steps run. The later tests cover the per-thread current node:
 * how TkProgress::create takes an implicit parent from it, and how resigning hands currency back
 * to the platform's own current object.
 */
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/PlatformProgress.h"
#include "shared/BridgedNSProgress.h"
#include "shared/TkProgress.h"

#include <QRegularExpression>
#include <QTest>
#include <thread>

using namespace signet;

// Platform-backed nodes, presenting objects and the per-thread current node.
class PresentedProgressTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void platformBackedChangesApplyOnItsQueue();
    void ownWritesDoNotComeBackAsOutsideChanges();
    void writingFlagsDoNotRunOutWithManyBackings();
    void outsideTextsAndCancellationAreTold();
    void childOfPlatformParentIsCountedOnTheParentsQueue();
    void completionStepRunsInlineOnItsOwnQueue();
    void readingWhileACompletionStepWaitsDoesNotBlock();
    void fromPlatformGivesBackThePresentedNode();
    void presentingObjectFollowsAndForwards();
    void presentingObjectOutlivesItsNode();
    void currentNodeServesTheFirstNodeCreatedUnderIt();
    void implicitParentWithoutAnythingCurrentIsARoot();
    void implicitParentUnderPlatformCurrentReachesIt();
    void resigningCreatesPresentersWithoutDeadlock();
    void debugDescriptionShowsTheTree();
    void debugDescriptionOfAPlatformBackedNode();
};

// A write to a platform-backed node is only queued. Until the drain, neither the platform object
// nor the node shows it. After the drain, 4 of 10 reads back as 0.4, and the observer is told
// once.
void PresentedProgressTest::platformBackedChangesApplyOnItsQueue() {
    auto queue = std::make_shared<ManualQueue>();
    auto progress = std::make_shared<PlatformProgress>(10);
    auto node = TkProgress::create(progress, nullptr, 0, queue);
    std::vector<double> told;
    node->addFractionCompletedObserver(queue,
                                       [&](std::int64_t, std::int64_t, double f) { told.push_back(f); });

    node->setCompletedUnitCount(4);
    QCOMPARE(progress->completedUnitCount(), 0);
    QCOMPARE(node->completedUnitCount(), 0); // not applied yet
    queue->drain();
    QCOMPARE(progress->completedUnitCount(), 4);
    QCOMPARE(node->fractionCompleted(), 0.4);
    QCOMPARE(told, std::vector<double>{0.4});
    QVERIFY(node->isPlatformBacked());
}

void PresentedProgressTest::ownWritesDoNotComeBackAsOutsideChanges() {
    auto queue = std::make_shared<ManualQueue>();
    auto progress = std::make_shared<PlatformProgress>(10);
    auto node = TkProgress::create(progress, nullptr, 0, queue, 0.0);
    std::vector<std::int64_t> told;
    node->addFractionCompletedObserver(queue,
                                       [&](std::int64_t c, std::int64_t, double) { told.push_back(c); });

    // The node's own write must reach the observer once, not a second time when the platform
    // object reports the change.
    node->setCompletedUnitCount(5);
    queue->drain();
    QCOMPARE(told, std::vector<std::int64_t>{5}); // once: our own write is not reported back

    // A write made straight on the platform object is an outside change. It is told only once the
    // queue runs, so the count stays at 1 until the drain.
    progress->setCompletedUnitCount(7); // someone else
    QCOMPARE(told.size(), 1u);
    queue->drain();
    QCOMPARE(told, (std::vector<std::int64_t>{5, 7}));
}

void PresentedProgressTest::writingFlagsDoNotRunOutWithManyBackings() {
    // More backings than a process has thread-specific keys; each keeps telling its own writes apart.
    auto queue = std::make_shared<ManualQueue>();
    std::vector<TkProgress::Ptr> nodes;
    // 1500 backings share one queue. Only the last node is observed and written, and its write
    // must be told exactly once.
    for (int i = 0; i < 1500; ++i)
        nodes.push_back(TkProgress::create(std::make_shared<PlatformProgress>(10), nullptr, 0, queue, 0.0));
    int told = 0;
    nodes.back()->addFractionCompletedObserver(queue, [&](std::int64_t, std::int64_t, double) { ++told; });
    nodes.back()->setCompletedUnitCount(3);
    queue->drain();
    QCOMPARE(told, 1);
}

void PresentedProgressTest::outsideTextsAndCancellationAreTold() {
    auto queue = std::make_shared<ManualQueue>();
    auto progress = std::make_shared<PlatformProgress>(10);
    auto node = TkProgress::create(progress, nullptr, 0, queue);
    QStringList told;
    node->addDescriptionObserver(queue, [&](const QString& d, const QString& a) { told << d + "|" + a; });
    node->addCancellationObserver(queue, [&] { told << "cancelled"; });

    // Outside text and cancellation are told in the order they happened. The additional text is
    // still empty, which gives the trailing "|".
    progress->setLocalizedDescription("Saving");
    progress->cancel();
    queue->drain();
    QCOMPARE(told, (QStringList{"Saving|", "cancelled"}));
    QVERIFY(node->isCancelled());

    told.clear();
    // The node forwards its write to the platform object on the queue. The observer hears it once
    // from the node, not again as an outside change.
    node->setLocalizedAdditionalDescription("more");
    queue->drain();
    QCOMPARE(progress->localizedAdditionalDescription(), QString("more"));
    QCOMPARE(told, QStringList{"Saving|more"}); // told once, by the node, not again as an outside change
}

void PresentedProgressTest::childOfPlatformParentIsCountedOnTheParentsQueue() {
    auto queue = std::make_shared<ManualQueue>();
    auto progress = std::make_shared<PlatformProgress>(4);
    auto parent = TkProgress::create(progress, nullptr, 0, queue, 0.0);
    // The child stands for 2 of the parent's 4 units, and joining adds one child to the platform
    // object.
    auto child = TkProgress::create(10, parent, 2);
    QCOMPARE(progress->childCount(), 1u);
    std::vector<double> parentTold;
    parent->addFractionCompletedObserver(
        queue, [&](std::int64_t, std::int64_t, double f) { parentTold.push_back(f); });

    // The parent's announcement reads the platform fraction, which reads the child back under the
    // lock its own thread already holds.
    child->setCompletedUnitCount(5);
    // Child 5 of 10 is half of its 2 units, so 1 of 4, which gives 0.25. This is read at once,
    // before the queue runs.
    QCOMPARE(parent->fractionCompleted(), 0.25);
    queue->drain();
    QVERIFY(!parentTold.empty()); // also echoes of the presenter following the child, all alike
    QVERIFY(std::all_of(parentTold.begin(), parentTold.end(), [](double f) { return f == 0.25; }));

    // Finishing the child detaches it at once. Adding its 2 units to the parent waits for the
    // parent's queue, so the platform count stays 0 until the drain and then reads 2 of 4.
    child->setCompletedUnitCount(10);
    QVERIFY(!child->parent());
    QCOMPARE(progress->completedUnitCount(), 0); // counted on the parent's queue
    queue->drain();
    QCOMPARE(progress->completedUnitCount(), 2);
    QCOMPARE(progress->childCount(), 0u);
    QCOMPARE(parent->fractionCompleted(), 0.5);
    QVERIFY(!parentTold.empty());
    QCOMPARE(parentTold.back(), 0.5);

    // The presenting object also reached its end, yet the parent counted the child only once.
    QCOMPARE(progress->completedUnitCount(), 2);
}

// Here the child finishes while running on the parent's own queue. The completion step runs inline
// instead of being queued again, so the count is already 1 inside the block.
void PresentedProgressTest::completionStepRunsInlineOnItsOwnQueue() {
    auto queue = std::make_shared<ManualQueue>();
    auto progress = std::make_shared<PlatformProgress>(1);
    auto parent = TkProgress::create(progress, nullptr, 0, queue);
    auto child = TkProgress::create(3, parent, 1);
    std::int64_t seenInside = -1;
    queue->async([&] {
        child->setCompletedUnitCount(3);
        seenInside = progress->completedUnitCount();
    });
    queue->drain();
    QCOMPARE(seenInside, 1);
}

void PresentedProgressTest::readingWhileACompletionStepWaitsDoesNotBlock() {
    // The parent's queue is driven by this thread; a worker finishes the child meanwhile.
    auto queue = std::make_shared<ManualQueue>();
    auto progress = std::make_shared<PlatformProgress>(1);
    auto parent = TkProgress::create(progress, nullptr, 0, queue);
    auto child = TkProgress::create(5, parent, 1);
    std::thread worker([child] { child->setCompletedUnitCount(5); });
    worker.join();
    // The worker's completion left a step waiting on the queue, and the parent count shows nothing
    // until this thread drains it.
    QVERIFY(queue->pending() > 0);
    QCOMPARE(child->fractionCompleted(), 1.0); // would wait for ever if the step held the lock
    QCOMPARE(parent->completedUnitCount(), 0);
    queue->drain();
    QCOMPARE(parent->completedUnitCount(), 1);
}

// Asking a native node twice for a presenter with the same queue returns the same object, and
// fromPlatform maps that presenter back to the node.
void PresentedProgressTest::fromPlatformGivesBackThePresentedNode() {
    auto queue = std::make_shared<ManualQueue>();
    auto node = TkProgress::create(10);
    auto presenter = node->platformProgress(queue);
    QCOMPARE(node->platformProgress(queue), presenter);
    QCOMPARE(TkProgress::fromPlatform(presenter, queue), node);

    auto plain = std::make_shared<PlatformProgress>(3);
    // A platform object that presents no node gets a fresh platform-backed root wrapper around it.
    auto wrapper = TkProgress::fromPlatform(plain, queue);
    QVERIFY(wrapper != node);
    QVERIFY(wrapper->isPlatformBacked());
    QVERIFY(!wrapper->parent());
    QCOMPARE(wrapper->platformProgress(queue), plain);

    // Once the node is gone, its presenter is treated like any plain platform object and gets
    // wrapped.
    node.reset();
    auto orphanWrapper = TkProgress::fromPlatform(presenter, queue);
    QVERIFY(orphanWrapper->isPlatformBacked());
    QCOMPARE(orphanWrapper->platformProgress(queue), presenter);
}

void PresentedProgressTest::presentingObjectFollowsAndForwards() {
    auto queue = std::make_shared<ManualQueue>();
    auto node = TkProgress::create(10);
    node->setCompletedUnitCount(2);
    node->setLocalizedDescription("Working");
    // The presenter starts with a copy of the node's count and texts.
    auto presenter = node->platformProgress(queue);
    QCOMPARE(presenter->totalUnitCount(), 10);
    QCOMPARE(presenter->completedUnitCount(), 2);
    QCOMPARE(presenter->localizedDescription(), QString("Working"));

    node->setCompletedUnitCount(6);
    // The fraction is read live from the node, 6 of 10, while the stored count still shows 2 until
    // the queue runs.
    QCOMPARE(presenter->fractionCompleted(), 0.6); // read from the node
    QCOMPARE(presenter->completedUnitCount(), 2);  // stored values follow on the queue
    node->setLocalizedAdditionalDescription("step 2");
    node->cancel();
    queue->drain();
    QCOMPARE(presenter->completedUnitCount(), 6);
    QCOMPARE(presenter->localizedAdditionalDescription(), QString("step 2"));
    QVERIFY(presenter->isCancelled());

    // Writes to the presenter reach the node at once, without draining.
    presenter->setTotalUnitCount(20);
    QCOMPARE(node->totalUnitCount(), 20);
    presenter->setCompletedUnitCount(15);
    QCOMPARE(node->completedUnitCount(), 15);
    presenter->setLocalizedDescription("Renamed");
    QCOMPARE(node->localizedDescription(), QString("Renamed"));
}

void PresentedProgressTest::presentingObjectOutlivesItsNode() {
    auto queue = std::make_shared<ManualQueue>();
    auto node = TkProgress::create(10);
    node->setCompletedUnitCount(3);
    std::shared_ptr<PlatformProgress> presenter = node->platformProgress(queue);
    node.reset();
    // With the node gone, the fraction reads 0.0 even though the stored count still shows 3.
    QCOMPARE(presenter->fractionCompleted(), 0.0);
    QCOMPARE(presenter->completedUnitCount(), 3);
    presenter->setCompletedUnitCount(9); // only stored
    QCOMPARE(presenter->completedUnitCount(), 9);
    queue->drain(); // observers queued before the node went away find nothing to update
    QCOMPARE(presenter->completedUnitCount(), 9);
}

void PresentedProgressTest::currentNodeServesTheFirstNodeCreatedUnderIt() {
    QVERIFY(!TkProgress::current());
    auto outer = std::make_shared<PlatformProgress>(1);
    // The outer platform object is made current first so that the later checks can see currency
    // handed back to it. It is resigned at the end so that later tests start with nothing current.
    outer->becomeCurrent(1);
    auto queue = std::make_shared<ManualQueue>();
    auto a = TkProgress::create(10);

    // Becoming current with 5 pending units adds a platform-backed wrapper child worth 5 units.
    // That wrapper's platform object becomes the platform's current object, and
    // TkProgress::current() records a with 5 pending units.
    a->becomeCurrent(5, queue);
    QCOMPARE(a->children().size(), 1u);
    auto wrapper = a->children().front();
    QVERIFY(wrapper->isPlatformBacked());
    QCOMPARE(wrapper->portionOfParent(), 5);
    QCOMPARE(wrapper->totalUnitCount(), 5);
    QCOMPARE(PlatformProgress::current(), wrapper->platformProgress(queue));
    auto current = TkProgress::current();
    QVERIFY(current);
    QCOMPARE(current->progress, a);
    QCOMPARE(current->pendingUnitCount, 5);

    // The first node created while a is current takes the pending 5 units as its portion. This
    // ends the current record and gives currency back to outer.
    auto created = TkProgress::create(7, queue);
    QCOMPARE(a->children().size(), 2u);
    QCOMPARE(a->children().back(), created);
    QCOMPARE(created->portionOfParent(), 5);
    QCOMPARE(created->totalUnitCount(), 7);
    QVERIFY(!TkProgress::current());
    QCOMPARE(PlatformProgress::current(), outer);

    // Both children stand for 5 units each: the resigned platform progress had nothing attached,
    // so it counts as done and its wrapper completes on its queue.
    queue->drain();
    // The wrapper finishes on the drain and leaves the children list, which adds its 5 units.
    // Completing the created child adds the other 5, giving 10 of 10.
    QCOMPARE(a->children().size(), 1u);
    QCOMPARE(a->completedUnitCount(), 5);
    created->setCompletedUnitCount(7);
    QCOMPARE(a->completedUnitCount(), 10);
    outer->resignCurrent();
}

void PresentedProgressTest::implicitParentWithoutAnythingCurrentIsARoot() {
    QVERIFY(!PlatformProgress::current());
    // With nothing current, an implicit parent is absent, so the node is a plain native root.
    auto node = TkProgress::create(0, std::make_shared<ManualQueue>());
    QVERIFY(!node->parent());
    QVERIFY(!node->isPlatformBacked());
    QCOMPARE(node->totalUnitCount(), 0);
}

void PresentedProgressTest::implicitParentUnderPlatformCurrentReachesIt() {
    auto queue = std::make_shared<ManualQueue>();
    auto outer = std::make_shared<PlatformProgress>(2);
    outer->becomeCurrent(2);
    // Created while outer is current with 2 pending units, so the node becomes outer's child worth
    // both units.
    auto node = TkProgress::create(10, queue, 0.0);
    outer->resignCurrent();
    QCOMPARE(outer->childCount(), 1u);

    node->setCompletedUnitCount(5);
    queue->drain();
    // 5 of 10 in the child is half of outer's 2 units, so 1 of 2 reads as 0.5 after the drain.
    QCOMPARE(outer->fractionCompleted(), 0.5);
    node->setCompletedUnitCount(10);
    queue->drain();
    QCOMPARE(outer->completedUnitCount(), 2);
    QCOMPARE(outer->fractionCompleted(), 1.0);
}

void PresentedProgressTest::resigningCreatesPresentersWithoutDeadlock() {
    auto platformCurrent = std::make_shared<PlatformProgress>(1);
    platformCurrent->becomeCurrent(1);
    auto a = TkProgress::create(10);
    auto child = TkProgress::create(4, a, 2);
    std::thread other([a] { a->resignCurrent(); }); // a fresh thread has nothing current: returns
    other.join();
    a->resignCurrent(); // walks the children, making their presenting objects under the lock
    auto presenter = child->platformProgress();
    // The presenter made during resigning is a BridgedNSProgress.
    QVERIFY(std::dynamic_pointer_cast<BridgedNSProgress>(presenter));
    // Resigning a gives currency back to the platform object that was current before it.
    QCOMPARE(PlatformProgress::current(), platformCurrent);
    platformCurrent->resignCurrent();
    QVERIFY(!PlatformProgress::current());
}

void PresentedProgressTest::debugDescriptionShowsTheTree() {
    auto root = TkProgress::create(10);
    root->setCompletedUnitCount(5);
    // The child is worth 5 of the root's 10 units. The root fraction is 5/10 + (2/4 × 5)/10 = 0.5
    // + 0.25 = 0.75.
    auto child = TkProgress::create(4, root, 5);
    child->setCompletedUnitCount(2);
    const QStringList lines = root->debugDescription().split('\n');
    QCOMPARE(lines.size(), 2);
    // Nodes are named by their address in hex. The child's line gives the root's address as its
    // parent.
    const auto rootId = QString::number(reinterpret_cast<quintptr>(root.get()), 16);
    const auto childId = QString::number(reinterpret_cast<quintptr>(child.get()), 16);
    QCOMPARE(lines[0],
             QString("<TkProgress 0x%1)> : Parent: nil / Fraction completed: 0.75 / Completed: 5 of 10 "
                     "(native)")
                 .arg(rootId));
    // Each level of depth adds one tab. A child line also shows its portion of the parent.
    QCOMPARE(lines[1],
             QString("\t<TkProgress 0x%1)> : Parent: 0x%2 / Fraction completed: 0.5 / Completed: 2 of 4 "
                     "(5 units of parent) (native)")
                 .arg(childId, rootId));
    // A grandchild sits two tabs deep on the third line.
    auto grandchild = TkProgress::create(3, child, 1);
    QVERIFY(root->debugDescription().split('\n').at(2).startsWith("\t\t<TkProgress 0x"));
    TkProgress::create(1)->setCompletedUnitCount(1);
    // A zero fraction is written "0.0", not "0".
    QVERIFY(TkProgress::create(3)->debugDescription().contains(" / Fraction completed: 0.0 / "));
}

void PresentedProgressTest::debugDescriptionOfAPlatformBackedNode() {
    auto progress = std::make_shared<PlatformProgress>(4);
    auto node = TkProgress::create(progress, nullptr, 0, std::make_shared<ManualQueue>());
    // A platform-backed node's description names the wrapped platform object's address, not the
    // node's own.
    const auto id = QString::number(reinterpret_cast<quintptr>(progress.get()), 16);
    QVERIFY(node->debugDescription().endsWith(QString(" / Completed: 0 of 4 (wrapping: 0x%1)").arg(id)));
}

QTEST_GUILESS_MAIN(PresentedProgressTest)
#include "PresentedProgressTest.moc"
