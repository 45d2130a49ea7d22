/*
 * Exercises the view controller lifecycle: lazy view loading, appearance callbacks tied to showing
 * and hiding, modal presentation and dismissal on a Window, refusal of a second presentation,
 * input and focus capture by an overlay, full-screen presentation and deletion of a visible
 * container. RecordingViewController appends "name.event" entries to one journal held by the
 * fixture and cleared by init before each slot, so journal comparisons check call order. Container
 * is a root that swaps one child in and out, and topMost follows navigation, tab and presentation
 * links down to the frontmost screen.
 */
#include "RecordingViewController.h"

#include "platform/runtime/Logger.h"
#include "support/MainQueue.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace signet;
using signet::testing::RecordingViewController;

namespace {

// A root that shows one child filling its view and can swap it, as the application's root does.
class Container : public ViewController {
public:
    // The child now shown, null until the first show call; ownership goes to addChild, so this
    // pointer does not own it.
    ViewController* current = nullptr;

    // The new child is added and shown before the old one is removed, so the view is never left
    // empty. The old child goes through releaseLater; the content-swap test waits for it with
    // QTRY_VERIFY, so its deletion is not expected at once.
    void show(std::unique_ptr<ViewController> child) {
        ViewController* added = addChild(std::move(child));
        view()->layout()->addWidget(added->view());
        added->view()->show();
        if (current)
            releaseLater(removeChild(current));
        current = added;
    }

protected:
    // Zero margins let each child's view fill the container, and show adds child views into this
    // layout, so show depends on this override having run.
    void loadView() override {
        auto* v = new QWidget;
        auto* layout = new QVBoxLayout(v);
        layout->setContentsMargins(0, 0, 0, 0);
        setView(v);
    }
};

// The descent a caller uses to find the screen really on top.
ViewController* topMost(ViewController* c) {
    // Null in gives null out. The checks run in order: navigation first, then a tab bar with a
    // selection, then a presented screen. A tab bar with nothing selected falls through to the
    // presentation check and, with nothing presented, returns itself, as the empty
    // TabBarController case shows.
    if (!c)
        return nullptr;
    // The visible controller is what descent continues from; after a presentation it is the
    // presented controller, as the later test compares.
    if (auto* nav = qobject_cast<NavigationController*>(c))
        return topMost(nav->visibleViewController());
    if (auto* tabs = qobject_cast<TabBarController*>(c); tabs && tabs->selectedViewController())
        return topMost(tabs->selectedViewController());
    if (ViewController* presented = c->presentedViewController())
        return topMost(presented);
    return c;
}

} // namespace

class ViewControllerTest : public QObject {
    Q_OBJECT

private:
    // Every RecordingViewController made by make writes into this one list, so all screens in a
    // test share one ordered journal.
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    std::unique_ptr<RecordingViewController> make(const QString& name) {
        return std::make_unique<RecordingViewController>(name, journal);
    }

private Q_SLOTS:
    // Runs before each test slot, so entries from an earlier test never reach a comparison.
    void init() { journal->clear(); }

    // view() loads only on its first call: the second call returns the same widget and the journal
    // holds a single load. owning maps the widget back to its controller.
    void viewLoadsOnceOnFirstUse() {
        auto vc = make(QStringLiteral("a"));
        QVERIFY(!vc->isViewLoaded());
        QWidget* first = vc->view();
        QCOMPARE(vc->view(), first);
        QCOMPARE(*journal, QStringList{QStringLiteral("a.load")});
        QCOMPARE(ViewController::owning(first), vc.get());
    }

    // Activating another window and then this one again adds no events; only show and hide count,
    // giving exactly one appear pair and one disappear pair.
    void appearanceFollowsShowAndHideNotActivation() {
        auto vc = make(QStringLiteral("a"));
        vc->view()->show();
        QVERIFY(QTest::qWaitForWindowExposed(vc->view()));
        QVERIFY(vc->isAppeared());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        vc->view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(vc->view()));
        vc->view()->hide();
        QCOMPARE(*journal,
                 (QStringList{"a.load", "a.willAppear", "a.didAppear", "a.willDisappear", "a.didDisappear"}));
    }

    // The root's entries are cleared before presenting and none follow, so the default style
    // leaves the presenter appeared. The presented view is parented to the window and keeps the
    // window's full rect across a resize.
    void presentAndDismiss() {
        Window window;
        window.resize(400, 300);
        window.setRootViewController(make(QStringLiteral("root")));
        window.show();
        journal->clear();
        ViewController* root = window.rootViewController();

        auto modal = make(QStringLiteral("modal"));
        ViewController* presented = modal.get();
        bool completed = false;
        // The completion of an animated present runs later and not inside present, hence the
        // immediate !completed followed by QTRY_VERIFY.
        root->present(std::move(modal), true, [&] { completed = true; });
        QCOMPARE(root->presentedViewController(), presented);
        QCOMPARE(presented->presentingViewController(), root);
        QCOMPARE(presented->view()->parentWidget(), &window);
        QCOMPARE(presented->view()->geometry(), window.rect());
        QVERIFY(!completed);
        QTRY_VERIFY(completed);
        window.resize(500, 350);
        QCOMPARE(presented->view()->geometry(), window.rect());

        QPointer<ViewController> guard = presented;
        bool dismissed = false;
        // A non-animated dismiss clears the link at once, yet the completion is checked with
        // QTRY_VERIFY, and the modal is deleted later, which the QPointer guard observes.
        presented->dismiss(false, [&] { dismissed = true; });
        QCOMPARE(root->presentedViewController(), nullptr);
        QTRY_VERIFY(dismissed);
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(*journal, (QStringList{"modal.load", "modal.willAppear", "modal.didAppear",
                                        "modal.willDisappear", "modal.didDisappear"}));
    }

    // A present while another is shown is refused: the first stays, a log line names the three
    // classes, the refused controller is deleted later and its completion never runs.
    void presentingTwiceIsRefusedWithALogLine() {
        Window window;
        window.setRootViewController(make(QStringLiteral("root")));
        window.show();
        ViewController* root = window.rootViewController();
        root->present(make(QStringLiteral("first")), false);
        ViewController* first = root->presentedViewController();

        LogCapture capture;
        auto second = make(QStringLiteral("second"));
        QPointer<ViewController> refused = second.get();
        bool completed = false;
        root->present(std::move(second), false, [&] { completed = true; });
        QCOMPARE(root->presentedViewController(), first);
        QVERIFY(capture.contains(QStringLiteral("Attempt to present RecordingViewController on "
                                                "RecordingViewController which is already presenting "
                                                "RecordingViewController")));
        QTRY_VERIFY(refused.isNull());
        QVERIFY(!completed);

        // The presented screen may present in turn; dismissing the first takes both away.
        first->present(make(QStringLiteral("second")), false);
        ViewController* second2 = first->presentedViewController();
        QVERIFY(second2);
        QCOMPARE(second2->presentingViewController(), first);
        // Dismissing from the root takes down the whole chain, so the nested screen's view is
        // hidden as well.
        root->dismiss(false);
        QCOMPARE(root->presentedViewController(), nullptr);
        QVERIFY(!second2->view()->isVisible());
    }

    // drainMainQueue runs pending main-queue work, so a completion that had been queued would have
    // run before the check; it must not be called at all.
    void dismissOnAScreenThatPresentsNothingDoesNothing() {
        Window window;
        window.setRootViewController(make(QStringLiteral("root")));
        window.show();
        bool called = false;
        window.rootViewController()->dismiss(false, [&] { called = true; });
        QVERIFY(testing::drainMainQueue());
        QVERIFY(!called);
    }

    // When the content whose screen presented is replaced and deleted, the presentation stays:
    // still visible, still appeared, linked under the new content's top screen and stacked above
    // it at the window centre.
    void presentationSurvivesAChangeOfTheRootsContent() {
        Window window;
        window.resize(400, 300);
        auto container = std::make_unique<Container>();
        Container* root = container.get();
        window.setRootViewController(std::move(container));
        root->show(std::make_unique<NavigationController>(make(QStringLiteral("first"))));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The static_cast holds because show was just given a NavigationController.
        auto* nav = static_cast<NavigationController*>(root->current);
        nav->topViewController()->present(make(QStringLiteral("modal")), false);
        // The modal is read from the root although the navigation's top screen asked for it: the
        // root reports the presentation.
        ViewController* modal = root->presentedViewController();
        QVERIFY(modal);
        QPointer<ViewController> oldNav = nav;

        root->show(std::make_unique<NavigationController>(make(QStringLiteral("second"))));
        QTRY_VERIFY(oldNav.isNull());
        QCOMPARE(root->presentedViewController(), modal);
        QVERIFY(modal->view()->isVisible());
        QVERIFY(modal->isAppeared());
        auto* newNav = static_cast<NavigationController*>(root->current);
        QCOMPARE(newNav->topViewController()->presentedViewController(), modal);
        // The overlay stays above the new content.
        QCOMPARE(window.childAt(200, 150), modal->view());
    }

    // The overlay covers the button and takes the click at its centre, so the count stays at 1
    // while the button stays enabled: input is blocked by stacking, not by disabling what is under
    // it.
    void presentationBlocksInputWithoutDisablingWhatIsUnder() {
        Window window;
        window.resize(400, 300);
        auto root = std::make_unique<ViewController>();
        auto* button = new QPushButton(QStringLiteral("under"), root->view());
        button->setGeometry(10, 10, 200, 100);
        ViewController* rootPtr = root.get();
        window.setRootViewController(std::move(root));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);

        rootPtr->present(std::make_unique<ViewController>(), false);
        QWidget* hit = window.childAt(button->geometry().center());
        QCOMPARE(hit, rootPtr->presentedViewController()->view());
        QTest::mouseClick(hit, Qt::LeftButton, {}, button->geometry().center());
        QCOMPARE(clicks.count(), 1);
        QVERIFY(button->isEnabled());
    }

    // Presenting moves focus off the field so typed keys go into the presentation; focus set on a
    // widget under it is taken back, a widget inside it can take focus, and dismissing returns
    // focus to the field.
    void presentationTakesTheKeyboardFocus() {
        Window window;
        window.resize(400, 300);
        auto root = std::make_unique<ViewController>();
        auto* field = new QLineEdit(root->view());
        field->setGeometry(10, 10, 200, 30);
        ViewController* rootPtr = root.get();
        window.setRootViewController(std::move(root));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QVERIFY(field->hasFocus());

        auto modal = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        auto* inside = new QLineEdit(modal->topViewController()->view());
        rootPtr->present(std::move(modal), false);
        QVERIFY(!field->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        QVERIFY(field->text().isEmpty());
        // Focus sent under the presentation is taken back into it.
        field->setFocus();
        QVERIFY(!field->hasFocus());
        inside->setFocus();
        QVERIFY(inside->hasFocus());
        // The screen inside the presented container knows who presents it.
        QCOMPARE(ViewController::owning(inside->parentWidget())->presentingViewController(), rootPtr);

        rootPtr->dismiss(false);
        QVERIFY(field->hasFocus());
    }

    // Unlike the default style, FullScreen makes the presenter disappear and reappear around the
    // modal; root.didDisappear falls between modal.didAppear and modal.willDisappear. Both calls
    // are non-animated, so the whole order is in the journal at once.
    void fullScreenPresentationCoversThePresenter() {
        Window window;
        window.setRootViewController(make(QStringLiteral("root")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        journal->clear();
        auto modal = make(QStringLiteral("modal"));
        modal->setModalPresentationStyle(ModalPresentationStyle::FullScreen);
        window.rootViewController()->present(std::move(modal), false);
        window.rootViewController()->dismiss(false);
        QCOMPARE(*journal, (QStringList{"root.willDisappear", "modal.load", "modal.willAppear",
                                        "modal.didAppear", "root.didDisappear", "modal.willDisappear",
                                        "modal.didDisappear", "root.willAppear", "root.didAppear"}));
    }

    void topMostDescendsThroughNavigationTabsAndPresentations() {
        Window window;
        auto tabs = std::make_unique<TabBarController>();
        TabBarController* tabsPtr = tabs.get();
        std::vector<std::unique_ptr<ViewController>> pages;
        pages.push_back(std::make_unique<NavigationController>(make(QStringLiteral("one"))));
        pages.push_back(std::make_unique<NavigationController>(make(QStringLiteral("two"))));
        tabs->setViewControllers(std::move(pages));
        window.setRootViewController(std::move(tabs));
        window.show();

        auto* secondNav = static_cast<NavigationController*>(tabsPtr->viewControllers()[1]);
        tabsPtr->setSelectedIndex(1);
        QCOMPARE(topMost(tabsPtr)->objectName(), QStringLiteral("two"));
        secondNav->pushViewController(make(QStringLiteral("three")), false);
        QCOMPARE(topMost(tabsPtr)->objectName(), QStringLiteral("three"));
        secondNav->topViewController()->present(
            std::make_unique<NavigationController>(make(QStringLiteral("alert"))), false);
        // The presented navigation controller becomes the visible controller of the navigation
        // whose top screen presented it, and the tab bar reports it as its presented controller.
        QCOMPARE(secondNav->visibleViewController(), tabsPtr->presentedViewController());
        QCOMPARE(topMost(tabsPtr)->objectName(), QStringLiteral("alert"));

        TabBarController empty;
        QCOMPARE(topMost(&empty), &empty);
        QCOMPARE(topMost(nullptr), nullptr);
    }

    // Resetting the navigation controller while its stack is shown deletes the child controllers
    // and their views right away, which the QPointers check directly after reset.
    void deletingAVisibleContainerIsSafe() {
        auto nav = std::make_unique<NavigationController>(make(QStringLiteral("a")));
        nav->pushViewController(make(QStringLiteral("b")), false);
        nav->view()->show();
        QPointer<ViewController> a = nav->viewControllers()[0];
        QPointer<QWidget> bView = nav->topViewController()->view();
        nav.reset();
        QVERIFY(a.isNull());
        QVERIFY(bView.isNull());
    }
};

QTEST_MAIN(ViewControllerTest)
#include "ViewControllerTest.moc"
