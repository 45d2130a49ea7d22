/*
 * Drives a TabBarController holding two recording screens and checks that the tab bar mirrors
 * their items, that only the selected screen loads and appears, and the order of appearance
 * callbacks when the selection changes. The shared journal collects each screen's callbacks as
 * "name.event" strings, so comparing it checks order as well as presence.
 */
#include "RecordingViewController.h"

#include "uikit/TabBarController.h"
#include "uikit/TabBarItem.h"

#include <QTabBar>
#include <QTest>

using namespace signet;
using signet::testing::RecordingViewController;

class TabBarControllerTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();

private Q_SLOTS:
    void selectionSwitchesTheShownScreen() {
        TabBarController tabs;
        QCOMPARE(tabs.selectedViewController(), nullptr);
        std::vector<std::unique_ptr<ViewController>> screens;
        for (const char* name : {"a", "b"}) {
            auto screen = std::make_unique<RecordingViewController>(QString::fromLatin1(name), journal);
            screen->tabBarItem().set(QString::fromLatin1(name).toUpper(), QIcon(), 7);
            screens.push_back(std::move(screen));
        }
        // The system item replaces the custom title set in the loop, so tab 1 reads "Downloads"
        // rather than "B".
        screens[1]->tabBarItem().set(TabBarSystemItem::Downloads, 1);
        tabs.setViewControllers(std::move(screens));
        tabs.view()->show();
        QCOMPARE(tabs.selectedIndex(), 0);
        QCOMPARE(tabs.tabBar().count(), 2);
        QCOMPARE(tabs.tabBar().tabText(0), QStringLiteral("A"));
        QCOMPARE(tabs.tabBar().tabText(1), QStringLiteral("Downloads"));
        QCOMPARE(tabs.viewControllers()[1]->tabBarController(), &tabs);
        QCOMPARE(*journal, (QStringList{"a.load", "a.willAppear", "a.didAppear"}));

        journal->clear();
        tabs.tabBar().setCurrentIndex(1);
        QCOMPARE(tabs.selectedViewController()->objectName(), QStringLiteral("b"));
        // On a switch the old screen's willDisappear comes first, and its didDisappear falls
        // between the new screen's willAppear and didAppear; b loads only now, on its first
        // selection.
        QCOMPARE(*journal,
                 (QStringList{"a.willDisappear", "b.load", "b.willAppear", "a.didDisappear", "b.didAppear"}));
        QVERIFY(tabs.selectedViewController()->view()->isVisible());
        QVERIFY(!tabs.viewControllers()[0]->view()->isVisible());

        tabs.setTabBarTranslucent(false);
        QVERIFY(!tabs.isTabBarTranslucent());
    }
};

QTEST_MAIN(TabBarControllerTest)
#include "TabBarControllerTest.moc"
