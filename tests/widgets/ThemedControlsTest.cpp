/*
 * Checks the default look of the plain and themed controls against fixed colours, fonts, sizes and
 * radii, or against the theme helper functions, with one Qt Test slot per control family. Widgets
 * live on the stack or under a local parent or window, so each slot frees what it builds. The
 * dismiss slot builds a window whose root is a navigation controller and checks that both kinds of
 * dismiss button clear what that root presents. The last slots cover the tab and page containers
 * and an app coordinator whose progress calls leave its navigation untouched.
 */
#include "uikit/NavigationController.h"
#include "uikit/ViewStyle.h"
#include "uikit/Window.h"
#include "widgets/AppCoordinator.h"
#include "widgets/Theme.h"
#include "widgets/ZyDismissUIButton.h"
#include "widgets/ZyPageViewController.h"
#include "widgets/ZySQRLBaseUILabel.h"
#include "widgets/ZySQRLDismissUIButton.h"
#include "widgets/ZySQRLUISlider.h"
#include "widgets/ZyTabBarController.h"
#include "widgets/ZyTextView.h"

#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>

using namespace signet;

class ThemedControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plainButtonLook() {
        ZyBaseUIButton button;
        QCOMPARE(button.title(ControlState::Normal), QStringLiteral("Placeholder Text"));
        QCOMPARE(button.titleColor(ControlState::Normal), QColor(52, 199, 89));
        QCOMPARE(button.backgroundColor(), QColor(255, 204, 0));
        QCOMPARE(button.titleFont().pixelSize(), 30);
    }

    void themedButtonLookAndDisabledGray() {
        QWidget parent;
        // The raw new is owned by parent through Qt parenting, so it is freed when parent leaves
        // scope.
        auto* button = new ZySQRLBaseUIButton(QRect(0, 0, 200, 50), &parent);
        QCOMPARE(button->title(ControlState::Normal), QStringLiteral("Placeholder Text"));
        QCOMPARE(button->titleColor(ControlState::Normal), themeTextColor());
        QCOMPARE(button->backgroundColor(), themeControlColor());
        QCOMPARE(button->titleFont(), themeFont());
        QCOMPARE(button->geometry(), QRect(0, 0, 200, 50));

        button->setEnabled(false);
        QCOMPARE(button->backgroundColor(), themeDisabledColor());
        // Reads a painted pixel from a rendered grab, so the check covers what is drawn and not
        // only the stored colour property.
        QCOMPARE(button->grab().toImage().pixelColor(3, 3).rgb(), themeDisabledColor().rgb());
        button->setEnabled(true);
        // Re-enabling restores the control colour, so the gray follows the enabled state rather
        // than being set once.
        QCOMPARE(button->backgroundColor(), themeControlColor());
        // Disabled through its screen, it turns gray too.
        parent.setEnabled(false);
        QCOMPARE(button->backgroundColor(), themeDisabledColor());
    }

    void dismissButtonsDismissWhatTheWindowRootPresents() {
        Window window;
        window.resize(300, 300);
        window.setRootViewController(
            std::make_unique<NavigationController>(std::make_unique<ViewController>()));
        window.show();
        ViewController* root = window.rootViewController();

        // Nothing presented: nothing happens.
        auto* idle = new ZyDismissUIButton(QRect(0, 0, 100, 40), root->view());
        QTest::mouseClick(idle, Qt::LeftButton);
        QCOMPARE(root->presentedViewController(), nullptr);

        // Runs once with the plain dismiss button (themed == 0) and once with the themed one
        // (themed == 1), both driven through the Button base.
        for (int themed = 0; themed < 2; ++themed) {
            auto modal = std::make_unique<ViewController>();
            // The button is created inside modal's view before modal is moved away, so the raw
            // pointer stays usable after the move as long as that view lives.
            Button* button =
                themed ? static_cast<Button*>(new ZySQRLDismissUIButton(QRect(0, 0, 100, 40), modal->view()))
                       : static_cast<Button*>(new ZyDismissUIButton(QRect(0, 0, 100, 40), modal->view()));
            // The cast holds only because the root was installed as a NavigationController above;
            // the presentation is then read back through the root.
            static_cast<NavigationController*>(root)->topViewController()->present(std::move(modal), false);
            QVERIFY(root->presentedViewController());
            // The click must clear the presentation in both rounds, so the second round starts
            // with nothing presented.
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(root->presentedViewController(), nullptr);
        }
    }

    void labelLooks() {
        ZyBaseUILabel plain(QRect(0, 0, 100, 40));
        QCOMPARE(plain.backgroundColor(), QColor(52, 199, 89));
        QCOMPARE(plain.textColor(), QColor(255, 255, 255));
        QCOMPARE(plain.cornerRadius(), 10.0);
        QCOMPARE(plain.textFormat(), Qt::PlainText);

        ZySQRLBaseUILabel themed(QRect(0, 0, 100, 48));
        QCOMPARE(themed.backgroundColor(), themePrimaryColor());
        QCOMPARE(themed.textColor(), themeTextColor());
        QCOMPARE(themed.font(), themeFont());
        QCOMPARE(themed.cornerRadius(), 12.0);
        // The radius is taken once, from the frame at creation.
        ZySQRLBaseUILabel zero;
        zero.resize(100, 80);
        QCOMPARE(zero.cornerRadius(), 0.0);
        // Text from outside is never read as markup.
        themed.setText(QStringLiteral("<b>evil.example</b>"));
        QCOMPARE(themed.text(), QStringLiteral("<b>evil.example</b>"));
    }

    void slidersPlainKeepsPlatformLookThemedReportsOnRelease() {
        ZyBaseUISlider plain;
        // An invalid tint means the plain slider sets no colour of its own.
        QVERIFY(!plain.tintColor().isValid());
        QVERIFY(plain.isContinuous());

        ZySQRLUISlider slider(QRect(0, 0, 300, 40));
        QCOMPARE(slider.tintColor(), themeTextColor());
        QCOMPARE(slider.backgroundColor(), themeControlColor());
        // Not continuous: valueChanged waits for the thumb to be released, which the spy below
        // counts.
        QVERIFY(!slider.isContinuous());
        slider.setMinimumValue(1);
        slider.setMaximumValue(3);
        slider.setValue(2);
        QCOMPARE(slider.value(), 2.0f);
        QSignalSpy changes(&slider, &Slider::valueChanged);
        QSlider* track = slider.track();
        // Holding the track down makes the two position changes behave as a drag rather than as
        // separate settled values.
        track->setSliderDown(true);
        track->setSliderPosition(track->maximum() / 4);
        track->setSliderPosition(track->maximum() / 5);
        // No emission while the thumb is held, however often it moves.
        QCOMPARE(changes.count(), 0);
        track->setSliderDown(false);
        QCOMPARE(changes.count(), 1);
        // Only the last position counts: with the track starting at 0, a fifth of it maps to 1 +
        // 0.2 × (3 − 1) = 1.4, and the 0.01 tolerance absorbs the integer rounding of maximum() /
        // 5.
        QVERIFY(qAbs(changes.at(0).at(0).toFloat() - 1.4f) < 0.01f);
    }

    void textViewLook() {
        ZyTextView view;
        QCOMPARE(view.textAlignment(), Qt::AlignJustify);
        QCOMPARE(view.backgroundColor(), QColor(255, 59, 48));
        QCOMPARE(view.textColor(), QColor(255, 255, 255));
        QCOMPARE(view.font().pixelSize(), 17);
        QCOMPARE(view.cornerRadius(), 10.0);
        QVERIFY(!view.acceptRichText());
    }

    void containers() {
        ZyTabBarController tabs;
        QVERIFY(tabs.tabs.empty());
        tabs.tabs.push_back(std::make_unique<ViewController>());
        // tabs is a public member that the test fills and then moves into setViewControllers; a
        // count of 1 shows that the list was taken over.
        tabs.setViewControllers(std::move(tabs.tabs));
        QCOMPARE(tabs.viewControllers().size(), std::size_t(1));

        ZyPageViewController pager(PageTransitionStyle::Scroll, PageNavigationOrientation::Horizontal);
        // backgroundColor here is a free function applied to the page controller's view.
        QCOMPARE(backgroundColor(*pager.view()), themePrimaryColor());
    }

    void appCoordinatorDoesNothing() {
        AppCoordinator coordinator;
        NavigationController navigation(std::make_unique<ViewController>());
        coordinator.setNavigationController(&navigation);
        // A null controller is passed; the checks below expect nothing to be presented and the
        // navigation and children to stay as they were set.
        coordinator.presentProgress(nullptr);
        QCOMPARE(navigation.presentedViewController(), nullptr);
        coordinator.dismissProgress();
        QCOMPARE(coordinator.navigationController(), &navigation);
        QVERIFY(coordinator.childCoordinators().empty());
    }
};

// Generates main(), which creates the application object and runs every private slot in
// declaration order.
QTEST_MAIN(ThemedControlsTest)
#include "ThemedControlsTest.moc"
