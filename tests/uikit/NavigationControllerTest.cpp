/*
 * Tests of NavigationController's stack in which every screen is a RecordingViewController writing
 * into one shared journal, so each test compares the exact order of load and appearance calls
 * after push, pop, pop-to-root and replacing the stack. Other tests check that popped screens are
 * released only later from the event loop, and that the navigation bar follows the top screen's
 * title, bar items and back button and hides with or without animation.
 */
#include "RecordingViewController.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/NavigationItem.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace signet;
using signet::testing::RecordingViewController;

class NavigationControllerTest : public QObject {
    Q_OBJECT

private:
    // One journal shared by every screen a test makes; init empties it before each test.
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    std::unique_ptr<RecordingViewController> make(const QString& name) {
        return std::make_unique<RecordingViewController>(name, journal);
    }
    // Builds a controller on a named root and shows it at 320×480, so the root has loaded and
    // appeared before the test begins.
    std::unique_ptr<NavigationController> shown(const QString& rootName) {
        auto nav = std::make_unique<NavigationController>(make(rootName));
        nav->view()->resize(320, 480);
        nav->view()->show();
        return nav;
    }

private Q_SLOTS:
    void init() { journal->clear(); }

    void showingTheControllerShowsOnlyItsTopScreen() {
        auto nav = std::make_unique<NavigationController>(make(QStringLiteral("a")));
        nav->pushViewController(make(QStringLiteral("b")), false);
        // Pushing onto a controller that is not shown yet loads nothing.
        QVERIFY(journal->isEmpty());
        nav->view()->show();
        // Only the top screen b loads and appears; the root a is never loaded.
        QCOMPARE(*journal, (QStringList{"b.load", "b.willAppear", "b.didAppear"}));
        QCOMPARE(nav->topViewController()->navigationController(), nav.get());
    }

    void pushAndPopTellBothScreensInOrder() {
        auto nav = shown(QStringLiteral("a"));
        journal->clear();
        // The old top hears willDisappear before the new screen loads, and both did-calls come
        // only after both will-calls.
        nav->pushViewController(make(QStringLiteral("b")), true);
        QCOMPARE(*journal,
                 (QStringList{"a.willDisappear", "b.load", "b.willAppear", "a.didDisappear", "b.didAppear"}));
        journal->clear();

        ViewController* popped = nav->popViewController(true);
        QCOMPARE(popped->objectName(), QStringLiteral("b"));
        QPointer<ViewController> guard = popped;
        QCOMPARE(*journal, (QStringList{"b.willDisappear", "a.willAppear", "b.didDisappear", "a.didAppear"}));
        // Released later, never inside the call that popped it.
        QVERIFY(!guard.isNull());
        // QTRY_VERIFY spins the event loop until the popped screen has been deleted.
        QTRY_VERIFY(guard.isNull());
        // Popping at the root does nothing and returns null.
        QCOMPARE(nav->popViewController(true), nullptr);
        QCOMPARE(nav->viewControllers().size(), std::size_t(1));
    }

    void popToRootTellsOnlyTheTopAndTheRoot() {
        auto nav = shown(QStringLiteral("a"));
        nav->pushViewController(make(QStringLiteral("b")), false);
        nav->pushViewController(make(QStringLiteral("c")), false);
        QCOMPARE(nav->viewControllers().size(), std::size_t(3));
        journal->clear();
        const auto popped = nav->popToRootViewController(false);
        // The popped screens come back in stack order, bottom first.
        QCOMPARE(popped.size(), std::size_t(2));
        QCOMPARE(popped[0]->objectName(), QStringLiteral("b"));
        QCOMPARE(popped[1]->objectName(), QStringLiteral("c"));
        // The middle screen b gets no calls; only the top c leaves and the root a comes back.
        QCOMPARE(*journal, (QStringList{"c.willDisappear", "a.willAppear", "c.didDisappear", "a.didAppear"}));
        QCOMPARE(nav->topViewController()->objectName(), QStringLiteral("a"));
    }

    void setViewControllersReplacesTheStack() {
        auto nav = shown(QStringLiteral("a"));
        QPointer<ViewController> a = nav->topViewController();
        std::vector<std::unique_ptr<ViewController>> stack;
        stack.push_back(make(QStringLiteral("x")));
        stack.push_back(make(QStringLiteral("y")));
        nav->setViewControllers(std::move(stack), false);
        QCOMPARE(nav->topViewController()->objectName(), QStringLiteral("y"));
        QVERIFY(nav->topViewController()->isAppeared());
        // The replaced root a is released later, once the event loop runs.
        QTRY_VERIFY(a.isNull());
    }

    void barShowsTitleItemsAndBackButton() {
        auto nav = shown(QStringLiteral("a"));
        nav->topViewController()->setTitle(QStringLiteral("First"));
        NavigationBar& bar = nav->navigationBar();
        QCOMPARE(bar.title(), QStringLiteral("First"));
        // At the root there is nowhere to go back to, so the back button is hidden.
        QVERIFY(!bar.backButton()->isVisibleTo(&bar));

        auto b = make(QStringLiteral("b"));
        b->setTitle(QStringLiteral("Second & more"));
        auto item = std::make_unique<BarButtonItem>(QStringLiteral("Tip Jar"));
        QSignalSpy taps(item.get(), &BarButtonItem::triggered);
        b->navigationItem().setRightBarButtonItem(std::move(item));
        nav->pushViewController(std::move(b), false);
        QCOMPARE(bar.title(), QStringLiteral("Second & more"));
        QVERIFY(bar.backButton()->isVisibleTo(&bar));
        QVERIFY(bar.rightButton()->isVisibleTo(&bar));
        QTest::mouseClick(bar.rightButton(), Qt::LeftButton);
        QCOMPARE(taps.count(), 1);

        // The back button pops b, and the bar returns to the root's title.
        QTest::mouseClick(bar.backButton(), Qt::LeftButton);
        QCOMPARE(nav->viewControllers().size(), std::size_t(1));
        QCOMPARE(bar.title(), QStringLiteral("First"));
    }

    void barHidesAndShowsWithAndWithoutAnimation() {
        auto nav = shown(QStringLiteral("a"));
        NavigationBar& bar = nav->navigationBar();
        nav->setNavigationBarHidden(true, false);
        QVERIFY(nav->isNavigationBarHidden());
        QVERIFY(!bar.isVisible());
        nav->setNavigationBarHidden(false, true);
        QVERIFY(!nav->isNavigationBarHidden());
        QVERIFY(bar.isVisible());
        // After an animated show the test waits until the bar reaches its full height, and after
        // an animated hide until it is no longer visible.
        QTRY_COMPARE(bar.height(), NavigationBar::barHeight);
        nav->setNavigationBarHidden(true, true);
        QVERIFY(nav->isNavigationBarHidden());
        QTRY_VERIFY(!bar.isVisible());
    }
};

QTEST_MAIN(NavigationControllerTest)
#include "NavigationControllerTest.moc"
