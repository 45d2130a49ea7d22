/*
 * Checks how the first screen is chosen from three inputs (whether the app has run before, whether
 * an identity is stored, and whether the launch is for a link), along with the log lines each
 * choice writes. It also checks how the topmost controller is found through tab bars, navigation
 * stacks and presented screens. Each row builds its own Preferences, so stored flags do not carry
 * from one row to the next.
 */
#include "app/InitialVCChooser.h"
#include "platform/runtime/Logger.h"
#include "screens/identity/Onboarding.h"
#include "ShellTestSupport.h"
#include "uikit/AlertController.h"
#include "uikit/NavigationController.h"
#include "uikit/TabBarController.h"
#include "uikit/Window.h"

#include <QTest>

using namespace signet;
using namespace signet::testing;

class InitialVCChooserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setUpProcess(); }
    void choice_data();
    void choice();
    void topMostThroughNavigationTabsAndPresentations();
};

// The eight rows cover every combination. The identity decides a first run, and the link matters
// only for a returning user who has an identity.
void InitialVCChooserTest::choice_data() {
    QTest::addColumn<bool>("hasRunBefore");
    QTest::addColumn<bool>("identity");
    QTest::addColumn<bool>("forURL");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("lines");

    const QString choosing = QStringLiteral("Choosing which VC to Open");
    const QString first = QStringLiteral("First APP run Ever");
    const QString found = QStringLiteral("Found existing ID in icloud");
    const QString prompt = QStringLiteral("Prompting user to Create an identity as non is present");
    const QString authenticate = QStringLiteral("Opening in response to a URL Open - Authenticate");
    const QString scanner = QStringLiteral("Simple Open Launch QR Scanner");
    const QString foundScreen = QStringLiteral("signet::FoundIdentityOnInstallViewController");
    const QString chooser = QStringLiteral("signet::NewIDTypeChooserViewController");

    // A first launch that finds an identity ignores the link.
    QTest::newRow("first run, identity, link")
        << false << true << true << foundScreen << QStringList{choosing, first, found};
    QTest::newRow("first run, identity")
        << false << true << false << foundScreen << QStringList{choosing, first, found};
    QTest::newRow("first run, none, link")
        << false << false << true << chooser << QStringList{choosing, first, prompt};
    QTest::newRow("first run, none") << false << false << false << chooser
                                     << QStringList{choosing, first, prompt};
    QTest::newRow("later, identity, link")
        << true << true << true << QStringLiteral("signet::AuthenticateViewController")
        << QStringList{choosing, authenticate};
    QTest::newRow("later, identity") << true << true << false
                                     << QStringLiteral("signet::QRScannerViewController")
                                     << QStringList{choosing, scanner};
    // Without an identity the link is ignored and the user is asked to create one.
    QTest::newRow("later, none, link") << true << false << true << chooser << QStringList{choosing, prompt};
    QTest::newRow("later, none") << true << false << false << chooser << QStringList{choosing, prompt};
}

void InitialVCChooserTest::choice() {
    QFETCH(bool, hasRunBefore);
    QFETCH(bool, identity);
    QFETCH(bool, forURL);
    QFETCH(QString, screen);
    QFETCH(QStringList, lines);

    // A fresh Preferences for each row; the run-before flag is set only when the row asks for it.
    Preferences preferences;
    if (hasRunBefore)
        Onboarding::set(true, Onboarding::BoolDefaultKey::hasRunBefore);
    storeIdentity(identity);

    LogCapture capture;
    const std::unique_ptr<ViewController> chosen = InitialVCChooser::initialViewController(forURL);
    QCOMPARE(className(chosen.get()), screen);

    QStringList logged;
    // Only lines in the InitialVCChooser category are compared, each at Info level and in the
    // order logged.
    for (const LogLine& line : capture.lines())
        if (line.category == QStringLiteral("InitialVCChooser")) {
            QCOMPARE(line.level, LogLevel::Info);
            logged << line.message;
        }
    QCOMPARE(logged, lines);
    // Choosing marks the app as run before, even on a first run.
    QCOMPARE(UserDefaults::standard().object(QStringLiteral("Onboarding.hasRunBefore")), QVariant(true));
    // Each call makes a new screen.
    const std::unique_ptr<ViewController> again = InitialVCChooser::initialViewController(forURL);
    QVERIFY(again.get() != chosen.get());
}

void InitialVCChooserTest::topMostThroughNavigationTabsAndPresentations() {
    // A null start gives a null result.
    QCOMPARE(InitialVCChooser::topMostViewController(nullptr), nullptr);

    auto tabsOwned = std::make_unique<TabBarController>();
    TabBarController* tabs = tabsOwned.get();
    Window window;
    window.resize(400, 600);
    window.setRootViewController(std::move(tabsOwned));
    window.makeKeyAndVisible();
    // No selected screen and nothing presented: the tab bar controller itself.
    QCOMPARE(InitialVCChooser::topMostViewController(tabs), tabs);

    auto top = std::make_unique<ViewController>();
    ViewController* topScreen = top.get();
    auto navigation = std::make_unique<NavigationController>(std::make_unique<ViewController>());
    NavigationController* nav = navigation.get();
    // The pushed screen sits above the stack's root screen, so it is the one found from the tab
    // bar.
    nav->pushViewController(std::move(top), false);
    std::vector<std::unique_ptr<ViewController>> pages;
    pages.push_back(std::move(navigation));
    tabs->setViewControllers(std::move(pages));
    QCOMPARE(InitialVCChooser::topMostViewController(tabs), topScreen);

    auto alert = std::make_unique<AlertController>(QStringLiteral("Title"), QStringLiteral("Message"));
    AlertController* shown = alert.get();
    topScreen->present(std::move(alert), false);
    QCOMPARE(InitialVCChooser::topMostViewController(tabs), shown);
    // Starting from the navigation controller gives the same answer as starting from the tab bar.
    QCOMPARE(InitialVCChooser::topMostViewController(nav), shown);

    // Over the alert, the screen presented by it.
    auto cover = std::make_unique<ViewController>();
    ViewController* coverScreen = cover.get();
    shown->present(std::move(cover), false);
    QCOMPARE(InitialVCChooser::topMostViewController(tabs), coverScreen);
}

QTEST_MAIN(InitialVCChooserTest)
#include "InitialVCChooserTest.moc"
