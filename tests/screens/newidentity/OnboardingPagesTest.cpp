#include "NewIdentityTestSupport.h"

#include "screens/identity/OnboardingSecurityLevelPageViewController.h"
#include "screens/identity/ZyOnboardingPageViewController.h"
#include "uikit/Button.h"
#include "uikit/NavigationController.h"
#include "uikit/PageControl.h"
#include "uikit/Window.h"
#include "widgets/ZySQRLUISlider.h"
#include "widgets/ZyTextView.h"

#include <QSettings>
#include <QSlider>
#include <QTest>

using namespace signet;
using namespace signet::testing;

namespace {

const QString kLevelKey = QStringLiteral("Onboarding.ConvenienceLevel");

// Drags the thumb to a value and lets go, as a person does.
void dragAndRelease(ZySQRLUISlider& slider, float value) {
    QSlider* track = slider.track();
    const float fraction = (value - slider.minimumValue()) / (slider.maximumValue() - slider.minimumValue());
    track->setSliderDown(true);
    track->setValue(qRound(fraction * static_cast<float>(track->maximum())));
    track->setSliderDown(false);
}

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
        QTest::addColumn<float>("dragTo");
        QTest::addColumn<float>("snappedTo");
        QTest::addColumn<QString>("storedAfter");
        QTest::addColumn<QString>("textAfter");

        QTest::newRow("Secure opens at the lock end") << "Secure" << false << 3.0F << 3.0F << 3.0F << "Secure"
                                                      << "My ID is: Of critical importance";
        QTest::newRow("2.4 snaps back to 2 and writes nothing")
            << "Balanced" << true << 2.0F << 2.4F << 2.0F << ""
            << "My ID is: Important, but not life or death";
        QTest::newRow("1 to 2.6 snaps to 3 and writes Secure")
            << "Convenient" << false << 1.0F << 2.6F << 3.0F << "Secure"
            << "My ID is: Of critical importance";
        QTest::newRow("to 1.4 gives Convenient")
            << "Balanced" << false << 2.0F << 1.4F << 1.0F << "Convenient"
            << "My ID is: Disposable";
        QTest::newRow("an unknown level opens in the middle")
            << "Paranoid" << false << 2.0F << 2.0F << 2.0F << "Balanced"
            << "My ID is: Important, but not life or death";
    }
    void sliderOpensAtTheStoredLevelAndSnaps() {
        QFETCH(QString, stored);
        QFETCH(bool, registeredOnly);
        QFETCH(float, openedAt);
        QFETCH(float, dragTo);
        QFETCH(float, snappedTo);
        QFETCH(QString, storedAfter);
        QFETCH(QString, textAfter);

        TemporaryDefaults defaults;
        if (registeredOnly)
            UserDefaults::standard().registerDefaults({{kLevelKey, stored}});
        else
            UserDefaults::standard().setValue(kLevelKey, stored);

        OnboardingSecurityLevelPageViewController page;
        page.view();
        ZySQRLUISlider* slider = page.slider();
        QVERIFY(slider);
        QCOMPARE(slider->value(), openedAt);

        dragAndRelease(*slider, dragTo);
        QCOMPARE(slider->value(), snappedTo);
        UserDefaults::standard().synchronize();
        const QSettings file(defaults.path(), QSettings::IniFormat);
        QCOMPARE(file.value(kLevelKey).toString(), registeredOnly ? QString() : storedAfter);
        if (registeredOnly)
            QVERIFY(!file.contains(kLevelKey));
        QCOMPARE(page.disposition()->text(), textAfter);
    }

    void pagerAnswersOnlyWithinItsStack() {
        auto empty = pagerWith(0);
        QVERIFY(empty->view());
        QVERIFY(empty->viewControllers().empty());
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
        QCOMPARE(pager->viewControllerBefore(*pager, *first), nullptr);
        QCOMPARE(pager->viewControllerAfter(*pager, *first), last);
        QCOMPARE(pager->viewControllerBefore(*pager, *last), first);
        QCOMPARE(pager->viewControllerAfter(*pager, *last), nullptr);
        QVERIFY(!pager->goToPreviousPage());
        QVERIFY(pager->goToNextPage());
        QVERIFY(!pager->goToNextPage());
        QCOMPARE(pager->viewControllers(), std::vector<ViewController*>{last});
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
        QVERIFY(stack->isNavigationBarHidden());

        QVERIFY(!pager->pageStack[0]->view()->findChild<Button*>(QStringLiteral("dismissButton")));
        QCOMPARE(pager->pageStack[0]->view()->findChild<ZyTextView*>(QStringLiteral("textView"))->text(),
                 QStringLiteral("page 1"));
        QVERIFY(pager->goToNextPage());
        auto* dismiss = pager->pageStack[1]->view()->findChild<Button*>(QStringLiteral("dismissButton"));
        QVERIFY(dismiss);
        QCOMPARE(dismiss->currentTitle(), QStringLiteral("Dismiss"));
        dismiss->click();
        QCOMPARE(stack->viewControllers().size(), std::size_t(1));
    }
};

QTEST_MAIN(OnboardingPagesTest)
#include "OnboardingPagesTest.moc"
