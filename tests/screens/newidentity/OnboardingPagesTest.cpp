/*
 * Checks the onboarding pages. The security level page's slider opens at the level found in a
 * temporary defaults file, snaps a released drag to a whole level, writes the level only on a real
 * change and names it in the disposition text; Up and Down move it one level. The pager answers
 * before and after only within its pageStack, follows keys, dot clicks, wheel steps and mouse
 * drags, and a page's dismiss button pops the whole pager off its navigation stack.
 * TemporaryDefaults wraps every test that builds a security level page, so no stored level leaks
 * between rows.
 */
#include "NewIdentityTestSupport.h"

#include "screens/identity/OnboardingSecurityLevelPageViewController.h"
#include "screens/identity/ZyOnboardingPageViewController.h"
#include "uikit/Button.h"
#include "uikit/NavigationController.h"
#include "uikit/PageControl.h"
#include "uikit/Window.h"
#include "widgets/ZySQRLUISlider.h"
#include "widgets/ZyTextView.h"

#include <QApplication>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

using namespace signet;
using namespace signet::testing;

namespace {

// The level is stored under this key as a name; the table pairs Secure with 3, Balanced with 2 and
// Convenient with 1.
const QString kLevelKey = QStringLiteral("Onboarding.ConvenienceLevel");

// Drags the thumb to a value and lets go, as a person does.
void dragAndRelease(ZySQRLUISlider& slider, float value) {
    QSlider* track = slider.track();
    // Maps value to the slider's range and then to the track's integer range; with a range of 1 to
    // 3 and a track maximum of 100, 2.4 would give a fraction of 0.7 and a track value of 70.
    const float fraction = (value - slider.minimumValue()) / (slider.maximumValue() - slider.minimumValue());
    // Pressing before and releasing after makes the change a drag that ends in sliderReleased,
    // where the snap takes place.
    track->setSliderDown(true);
    track->setValue(qRound(fraction * static_cast<float>(track->maximum())));
    track->setSliderDown(false);
}

void wheel(QWidget* widget, QPoint angle) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    // angleDelta carries the step, 120 for one wheel notch, with no pixelDelta; sendEvent delivers
    // it before the call returns.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A press, a move and a release dx points to the side, from the middle of the widget.
void drag(QWidget* widget, int dx) {
    const QPoint from(widget->width() / 2, widget->height() / 2);
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // One move halfway, so the widget sees a real drag between the press and the release.
    QTest::mouseMove(widget, from + QPoint(dx / 2, 0));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

// Pages are named page 1 to page N and only the last gets a dismiss button; zero pages give an
// empty stack.
std::unique_ptr<ZyOnboardingPageViewController> pagerWith(int pages) {
    auto pager = std::make_unique<ZyOnboardingPageViewController>(PageTransitionStyle::Scroll,
                                                                  PageNavigationOrientation::Horizontal);
    for (int i = 0; i < pages; ++i) {
        auto page = std::make_unique<ZyOnboardingPageViewPageViewController>();
        page->text = QStringLiteral("page %1").arg(i + 1);
        page->hasDismissButton = i == pages - 1;
        pager->pageStack.push_back(std::move(page));
    }
    return pager;
}

} // namespace

class OnboardingPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sliderOpensAtTheStoredLevelAndSnaps_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("registeredOnly");
        QTest::addColumn<float>("openedAt");
        QTest::addColumn<QString>("textAtOpen");
        QTest::addColumn<float>("dragTo");
        QTest::addColumn<float>("snappedTo");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("textAfter");

        const QString secure = QStringLiteral("My ID is: Of critical importance");
        const QString balanced = QStringLiteral("My ID is: Important, but not life or death");
        const QString convenient = QStringLiteral("My ID is: Disposable");
        QTest::newRow("Secure opens at the lock end")
            << "Secure" << false << 3.0F << secure << 3.0F << 3.0F << "Secure" << secure;
        // Only registered, never stored: the slider opens at 2, the drag to 2.4 snaps back to 2,
        // and the file must still lack the key.
        QTest::newRow("2.4 snaps back to 2 and writes nothing")
            << "Balanced" << true << 2.0F << balanced << 2.4F << 2.0F << "" << balanced;
        QTest::newRow("1 to 2.6 snaps to 3 and writes Secure")
            << "Convenient" << false << 1.0F << convenient << 2.6F << 3.0F << "Secure" << secure;
        QTest::newRow("to 1.4 gives Convenient")
            << "Balanced" << false << 2.0F << balanced << 1.4F << 1.0F << "Convenient" << convenient;
        // The first launch: the page names the level where the thumb stands.
        QTest::newRow("nothing stored opens in the middle, named")
            << QString() << false << 2.0F << balanced << 1.0F << 1.0F << "Convenient" << convenient;
        // An unknown name opens in the middle like no name, and a release at 2 then writes
        // Balanced.
        QTest::newRow("an unknown level opens in the middle, named")
            << "Paranoid" << false << 2.0F << balanced << 2.0F << 2.0F << "Balanced" << balanced;
    }
    void sliderOpensAtTheStoredLevelAndSnaps() {
        QFETCH(QString, stored);
        QFETCH(bool, registeredOnly);
        QFETCH(float, openedAt);
        QFETCH(QString, textAtOpen);
        QFETCH(float, dragTo);
        QFETCH(float, snappedTo);
        QFETCH(QString, storedAfter);
        QFETCH(QString, textAfter);

        TemporaryDefaults defaults;
        if (registeredOnly)
            UserDefaults::standard().registerDefaults({{kLevelKey, stored}});
        else if (!stored.isNull())
            UserDefaults::standard().setValue(kLevelKey, stored);

        OnboardingSecurityLevelPageViewController page;
        // Loading the view creates the slider; before this, slider() has nothing to return.
        page.view();
        ZySQRLUISlider* slider = page.slider();
        QVERIFY(slider);
        QCOMPARE(slider->value(), openedAt);
        QCOMPARE(page.disposition()->text(), textAtOpen);
        UserDefaults::standard().synchronize();
        // Opening alone must not write the key: the file holds it only when a value was stored by
        // the row itself.
        QCOMPARE(QSettings(defaults.path(), QSettings::IniFormat).contains(kLevelKey),
                 !stored.isNull() && !registeredOnly);

        dragAndRelease(*slider, dragTo);
        QCOMPARE(slider->value(), snappedTo);
        UserDefaults::standard().synchronize();
        const QSettings file(defaults.path(), QSettings::IniFormat);
        // A registered default is never written through, so the file reads empty there; for every
        // other row the drag has written storedAfter.
        QCOMPARE(file.value(kLevelKey).toString(), registeredOnly ? QString() : storedAfter);
        if (registeredOnly)
            QVERIFY(!file.contains(kLevelKey));
        QCOMPARE(page.disposition()->text(), textAfter);
    }

    // Up and Down (Left and Right belong to the pager) move the thumb a whole level.
    void keysMoveTheSliderALevel() {
        TemporaryDefaults defaults;
        OnboardingSecurityLevelPageViewController page;
        page.view();
        QSlider* track = page.slider()->track();
        // The page opens in the middle, so one Up reaches 3; Down and PageDown each take a whole
        // level, ending at 1 and writing Convenient.
        QTest::keyClick(track, Qt::Key_Up);
        QCOMPARE(page.slider()->value(), 3.0F);
        QCOMPARE(page.disposition()->text(), QStringLiteral("My ID is: Of critical importance"));
        QTest::keyClick(track, Qt::Key_Down);
        QTest::keyClick(track, Qt::Key_PageDown);
        QCOMPARE(page.slider()->value(), 1.0F);
        QCOMPARE(page.disposition()->text(), QStringLiteral("My ID is: Disposable"));
        UserDefaults::standard().synchronize();
        QCOMPARE(QSettings(defaults.path(), QSettings::IniFormat).value(kLevelKey).toString(),
                 QStringLiteral("Convenient"));
    }

    void pagerAnswersOnlyWithinItsStack() {
        auto empty = pagerWith(0);
        QVERIFY(empty->view());
        QVERIFY(empty->viewControllers().empty());
        // An empty stack still builds its view and reports no controllers and no pages.
        QCOMPARE(empty->presentationCount(*empty), 0);

        Window window;
        window.setRootViewController(pagerWith(2));
        window.resize(400, 600);
        window.makeKeyAndVisible();
        auto* pager = static_cast<ZyOnboardingPageViewController*>(window.rootViewController());
        ViewController* first = pager->pageStack[0].get();
        ViewController* last = pager->pageStack[1].get();
        QCOMPARE(pager->viewControllers(), std::vector<ViewController*>{first});
        QCOMPARE(pager->pageControl().numberOfPages(), 2);
        QCOMPARE(pager->pageControl().currentPage(), 0);
        // Before the first page and after the last there is nothing, so going back from the first
        // and on from the last must fail.
        QCOMPARE(pager->viewControllerBefore(*pager, *first), nullptr);
        QCOMPARE(pager->viewControllerAfter(*pager, *first), last);
        QCOMPARE(pager->viewControllerBefore(*pager, *last), first);
        QCOMPARE(pager->viewControllerAfter(*pager, *last), nullptr);
        QVERIFY(!pager->goToPreviousPage());
        QVERIFY(pager->goToNextPage());
        QVERIFY(!pager->goToNextPage());
        QCOMPARE(pager->viewControllers(), std::vector<ViewController*>{last});
    }

    // Keys wherever the focus is, a click on a dot, the wheel and a drag of the mouse.
    void aPersonMovesThroughThePagesOnADesktop() {
        TemporaryDefaults defaults;
        auto made = pagerWith(3);
        // The first page is swapped for a security level page so the arrow keys and drags can be
        // tried over its slider.
        made->pageStack.front() = std::make_unique<OnboardingSecurityLevelPageViewController>();
        Window window;
        window.setRootViewController(std::move(made));
        window.resize(400, 640);
        window.makeKeyAndVisible();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* pager = static_cast<ZyOnboardingPageViewController*>(window.rootViewController());
        PageControl& dots = pager->pageControl();
        // Gives the index in pageStack of the page shown now, or -1 when no page is shown.
        auto pageShown = [pager] {
            const std::vector<ViewController*> shown = pager->viewControllers();
            for (std::size_t i = 0; !shown.empty() && i < pager->pageStack.size(); ++i)
                if (pager->pageStack[i].get() == shown.front())
                    return int(i);
            return -1;
        };
        auto* security = static_cast<OnboardingSecurityLevelPageViewController*>(pager->pageStack[0].get());

        security->slider()->track()->setFocus();
        // Right turns the page even with the slider focused, since Left and Right belong to the
        // pager.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(pageShown(), 1);
        QCOMPARE(dots.currentPage(), 1);
        auto* button = pager->pageStack[2]->view()->findChild<Button*>(QStringLiteral("dismissButton"));
        // The pager goes on to the last page; two Left presses from its button step back to 1 and
        // then to 0.
        QVERIFY(pager->goToNextPage());
        button->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(pageShown(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QCOMPARE(pageShown(), 0);

        // A click on a dot goes straight to that page, here from 0 to 2 and back.
        QTest::mouseClick(&dots, Qt::LeftButton, {}, dots.dotCentre(2).toPoint());
        QCOMPARE(pageShown(), 2);
        QCOMPARE(dots.currentPage(), 2);
        QTest::mouseClick(&dots, Qt::LeftButton, {}, dots.dotCentre(0).toPoint());
        QCOMPARE(pageShown(), 0);
        QCOMPARE(dots.currentPage(), 0);

        auto text = [pager](int page) {
            return pager->pageStack[static_cast<std::size_t>(page)]->view()->findChild<ZyTextView*>(
                QStringLiteral("textView"));
        };
        // A notch down, a negative y, goes to the next page, a notch up to the previous one.
        wheel(text(0), QPoint(0, -120));
        QCOMPARE(pageShown(), 1);
        wheel(text(1), QPoint(0, 120));
        QCOMPARE(pageShown(), 0);
        // A touchpad's small steps add up to one notch.
        wheel(text(0), QPoint(-60, 0));
        QCOMPARE(pageShown(), 0);
        wheel(text(0), QPoint(-60, 0));
        QCOMPARE(pageShown(), 1);
        QCOMPARE(dots.currentPage(), 1);

        // Dragging 120 points to the left shows the next page, to the right the previous one.
        drag(text(1), -120);
        QCOMPARE(pageShown(), 2);
        drag(text(2), 120);
        QCOMPARE(pageShown(), 1);
        drag(text(1), 120);
        QCOMPARE(pageShown(), 0);
        // Dragging the slider's thumb moves the slider, not the pages.
        drag(security->slider()->track(), -120);
        QCOMPARE(pageShown(), 0);
    }

    void aPagesButtonPopsTheWholePager() {
        auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
        NavigationController* stack = navigation.get();
        Window window;
        window.setRootViewController(std::move(navigation));
        window.resize(400, 600);
        window.makeKeyAndVisible();
        stack->pushViewController(pagerWith(2), false);
        auto* pager = static_cast<ZyOnboardingPageViewController*>(stack->topViewController());
        // Pushing the pager hides the navigation bar, so the pages' own buttons are the only way
        // out.
        QVERIFY(stack->isNavigationBarHidden());

        QVERIFY(!pager->pageStack[0]->view()->findChild<Button*>(QStringLiteral("dismissButton")));
        QCOMPARE(pager->pageStack[0]->view()->findChild<ZyTextView*>(QStringLiteral("textView"))->text(),
                 QStringLiteral("page 1"));
        QVERIFY(pager->goToNextPage());
        auto* dismiss = pager->pageStack[1]->view()->findChild<Button*>(QStringLiteral("dismissButton"));
        QVERIFY(dismiss);
        QCOMPARE(dismiss->currentTitle(), QStringLiteral("Dismiss"));
        // Dismiss pops the pager as a whole, leaving only the base controller, not just its last
        // page.
        dismiss->click();
        QCOMPARE(stack->viewControllers().size(), std::size_t(1));
    }
};

QTEST_MAIN(OnboardingPagesTest)
#include "OnboardingPagesTest.moc"
