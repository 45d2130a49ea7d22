/*
 * Drives the new-identity screens inside a real window. Shown builds that window around a first
 * screen, and each test then steps through the chooser, rescue-code, done and found-identity
 * screens, checking navigation, layout, colours and keychain effects. initTestCase registers the
 * application services once, then overrides them with an in-memory keychain, scripted user
 * presence and a fake browser opener. init gives each test fresh defaults, a non-failing keychain
 * and empty insecure storage. As a result, onboarding flags and stored identities set in one test
 * do not reach the next. The browser's record of opened links does persist across tests.
 */
#include "NewIdentityTestSupport.h"

#include "app/ShellServices.h"
#include "app/ZyRootViewController.h"
#include "keeping/Client.h"
#include "keeping/ZyKeychain.h"
#include "platform/desktop/FakeBrowserOpener.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "screens/identity/DidCreateNewIDViewController.h"
#include "screens/identity/FoundIdentityOnInstallViewController.h"
#include "screens/identity/NewIDCoordinator.h"
#include "screens/identity/NewIDTypeChooserViewController.h"
#include "screens/identity/NewRescueCodeViewController.h"
#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/Onboarding.h"
#include "screens/identity/OnboardingSecurityLevelPageViewController.h"
#include "screens/identity/RescueCodeBackupViewController.h"
#include "screens/identity/ZyOnboardingPageViewController.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/QRScannerViewController.h"
#include "shared/ProcessConstants.h"
#include "support/Legibility.h"
#include "support/TestServices.h"
#include "uikit/AlertController.h"
#include "uikit/Window.h"

#include <QLabel>
#include <QTest>

using namespace signet;
using namespace signet::testing;

namespace {

using Help = Onboarding::BoolDefaultKey;

// Builds an identity with only a uuid and an empty type-2 record, which is enough to count as
// stored.
S4Identity storedIdentity(const QString& uuid) {
    S4Identity identity;
    identity.uuid = uuid;
    identity.type2Record = S4Type2Record();
    return identity;
}

// A window whose root container shows the given first screen.
struct Shown {
    // Wraps the first screen in a root container, shows the window, and processes pending events
    // once so the screen's queued work runs before the test inspects it.
    explicit Shown(std::unique_ptr<ViewController> first) {
        auto root = std::make_unique<ZyRootViewController>(std::move(first));
        // The raw pointer is taken before ownership moves to the window, and it stays valid while
        // the window lives.
        container = root.get();
        window.setRootViewController(std::move(root));
        window.resize(420, 720);
        window.makeKeyAndVisible();
        QCoreApplication::processEvents();
    }
    // The container's current navigation stack, dereferenced without a null check.
    NavigationController& stack() const { return *container->current(); }
    // Returns nullptr when the top screen is not of type Screen, which lets tests use it inside
    // QVERIFY and QTRY_VERIFY.
    template <class Screen> Screen* top() const { return dynamic_cast<Screen*>(stack().topViewController()); }

    Window window;
    ZyRootViewController* container = nullptr;
};

} // namespace

class NewIDChooserTest : public QObject {
    Q_OBJECT

    std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
    // Records each link it is asked to open, and that record persists across tests.
    std::shared_ptr<FakeBrowserOpener> browser = std::make_shared<FakeBrowserOpener>();
    // Replaced in init, so every test starts from fresh defaults for its onboarding flags.
    std::unique_ptr<TemporaryDefaults> defaults;

private Q_SLOTS:
    void initTestCase() {
        // The application services are registered first, so that the fakes registered afterwards
        // replace the keychain, presence and browser services.
        registerApplicationServices(Resolver::mainContainer());
        testing::useService<KeychainBackend>(keychain);
        testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
        testing::useService<BrowserOpener>(browser);
        registerScreenScenes();
    }
    void init() {
        defaults = std::make_unique<TemporaryDefaults>();
        keychain->setFailing(false);
        // Each test starts without stored identities.
        Client::shared().setInsecureStorage(InsecureStorage::empty());
    }

    void theHelpComesOnceAboveImportAndGenerate() {
        {
            Shown shown(std::make_unique<NewIDTypeChooserViewController>());
            // Written before the pager is pushed.
            QVERIFY(Onboarding::boolValue(Help::NewIDTypeChooserViewControllerHelp));
            QTRY_VERIFY(shown.top<ZyOnboardingPageViewController>());
            auto* pager = shown.top<ZyOnboardingPageViewController>();
            // The pager holds two pages: the security-level page first, then a page that has a
            // dismiss button.
            QCOMPARE(pager->pageStack.size(), std::size_t(2));
            QVERIFY(dynamic_cast<OnboardingSecurityLevelPageViewController*>(pager->pageStack[0].get()));
            QVERIFY(pager->pageStack[1]->hasDismissButton);
            // Both pages carry a picture of their own, not an empty slot.
            QVERIFY(!pager->pageStack[0]->image.isNull());
            QVERIFY(!pager->pageStack[1]->image.isNull());
            QVERIFY(pager->pageStack[0]->image != pager->pageStack[1]->image);
            // Moving forward succeeds because a second page exists.
            QVERIFY(pager->goToNextPage());
            pager->pageStack[1]->dismissMe();
            QTRY_VERIFY(shown.top<NewIDTypeChooserViewController>());
            // The navigation bar stays hidden on the chooser.
            QVERIFY(shown.stack().isNavigationBarHidden());
        }
        // With the flag now set, the pager must not appear again. The two event passes give any
        // deferred push time to happen before the top screen is checked.
        Shown again(std::make_unique<NewIDTypeChooserViewController>());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        auto* chooser = again.top<NewIDTypeChooserViewController>();
        QVERIFY(chooser);
        const QList<QWidget*> buttons = chooser->stackView()->arrangedSubviews();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons[0]->objectName(), QStringLiteral("importButton"));
        QCOMPARE(static_cast<Button*>(buttons[0])->currentTitle(), QStringLiteral("Import ID from QR Code"));
        QCOMPARE(static_cast<Button*>(buttons[1])->currentTitle(), QStringLiteral("Generate a new ID"));
        // The import button pushes the scanner at once, so no QTRY wait is needed.
        static_cast<Button*>(buttons[0])->click();
        auto* scanner = again.top<QRScannerViewController>();
        QVERIFY(scanner);
        QVERIFY(!again.stack().isNavigationBarHidden());
        // The scanner's Cancel goes back to the choice.
        QVERIFY(scanner->cancelButton());
        scanner->cancelButton()->click();
        QTRY_VERIFY(again.top<NewIDTypeChooserViewController>());
        // After Cancel, the stack holds only the chooser.
        QCOMPARE(again.stack().viewControllers().size(), std::size_t(1));
        QVERIFY(again.stack().isNavigationBarHidden());
    }

    // The two choices sit together in the middle of the window, inside it, apart, and large
    // enough to hit, on a tall window as on a wide one.
    void theChoicesSitInTheMiddle_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tall") << QSize(420, 720);
        QTest::newRow("wide") << QSize(1000, 560);
        QTest::newRow("narrow") << QSize(300, 480);
    }
    void theChoicesSitInTheMiddle() {
        QFETCH(QSize, size);
        // Setting the flag first keeps the help pager from covering the chooser.
        Onboarding::set(true, Help::NewIDTypeChooserViewControllerHelp);
        Shown shown(std::make_unique<NewIDTypeChooserViewController>());
        shown.window.resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto* chooser = shown.top<NewIDTypeChooserViewController>();
        const QList<QWidget*> buttons = chooser->stackView()->arrangedSubviews();
        QCOMPARE(buttons.size(), 2);
        // QTRY waits until the layout has caught up with the resize.
        QTRY_COMPARE(chooser->view()->size(), size);
        const QRect importFrame = frameIn(*buttons[0], *chooser->view());
        const QRect generateFrame = frameIn(*buttons[1], *chooser->view());
        for (const QRect& button : {importFrame, generateFrame}) {
            QVERIFY(chooser->view()->rect().contains(button));
            QVERIFY2(button.height() >= 44, qPrintable(QString::number(button.height())));
            // For example, the narrow row gives min(300 - 20, 300) = 280 as the minimum width.
            QVERIFY(button.width() >= std::min(size.width() - 20, 300));
            // A tolerance of one pixel absorbs integer rounding when centring.
            QVERIFY(std::abs(button.center().x() - size.width() / 2) <= 1);
        }
        QVERIFY(importFrame.bottom() < generateFrame.top());
        const int above = importFrame.top();
        // QRect::bottom is inclusive, hence the - 1. For example, a height of 720 and a bottom of
        // 500 leave 219 pixels below.
        const int below = size.height() - 1 - generateFrame.bottom();
        // The pair is vertically centred when the gaps above and below differ by at most 2 pixels.
        QVERIFY2(std::abs(above - below) <= 2,
                 qPrintable(QStringLiteral("%1 above, %2 below").arg(above).arg(below)));
    }

    void generatingAgainMakesANewCodeAndFreesTheOldRoad() {
        Onboarding::set(true, Help::NewIDTypeChooserViewControllerHelp);
        Shown shown(std::make_unique<NewIDTypeChooserViewController>());
        auto* chooser = shown.top<NewIDTypeChooserViewController>();
        // Pushes a rescue-code screen driven by a new coordinator.
        chooser->doGenerate();
        auto* first = shown.top<NewRescueCodeViewController>();
        QVERIFY(first);
        QVERIFY(!shown.stack().isNavigationBarHidden());
        const QString firstCode = first->viewModel()->model.rescueCode.string;
        // A weak_ptr watches the first coordinator without keeping it alive.
        std::weak_ptr<NewIDCoordinator> firstRoad = chooser->coordinator;

        // Pops without animation, so the chooser is back on top before the second generation.
        shown.stack().popViewController(false);
        chooser->doGenerate();
        auto* second = shown.top<NewRescueCodeViewController>();
        QVERIFY(second && second != first);
        QVERIFY(second->viewModel()->model.rescueCode.string != firstCode);
        // The first coordinator must have been released once the second generation replaced it.
        QVERIFY(firstRoad.expired());
    }

    void doneOpensTheTestSiteAndLeavesTheScannerAlone() {
        Shown shown(std::make_unique<NewIDTypeChooserViewController>());
        // The done screen is pushed directly onto the chooser's stack, without animation.
        shown.stack().pushViewController(std::make_unique<DidCreateNewIDViewController>(), false);
        QCoreApplication::processEvents();
        auto* done = shown.top<DidCreateNewIDViewController>();
        QCOMPARE(done->title(), QStringLiteral("Done"));
        QCOMPARE(done->mainView()->doneButton()->currentTitle(), QStringLiteral("Done"));
        QCOMPARE(done->mainView()->sqlrTestSiteButton()->currentTitle(),
                 QStringLiteral("Visit a SQRL Login Enabled Site to Test"));
        // The count is taken first, since the shared browser fake may hold links opened earlier.
        const std::size_t before = browser->opened().size();
        done->mainView()->sqlrTestSiteButton()->click();
        done->mainView()->sqlrTestSiteButton()->click();
        const auto opened = browser->opened();
        QCOMPARE(opened.size(), before + 2);
        for (std::size_t i = before; i < opened.size(); ++i) {
            // The open names no program, and each open goes to the register page.
            QVERIFY(!opened[i].program);
            QCOMPARE(opened[i].url, registerPageURL());
        }
        // Opening the test site leaves the done screen in place.
        QCOMPARE(shown.top<DidCreateNewIDViewController>(), done);

        done->mainView()->doneButton()->click();
        // Done replaces the whole stack with a single scanner screen.
        QCOMPARE(shown.stack().viewControllers().size(), std::size_t(1));
        QVERIFY(shown.top<QRScannerViewController>());
    }

    void foundIdentities_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Delete") << "Delete" << true;
        QTest::newRow("BackupYourID") << "BackupYourID" << false;
        QTest::newRow("Escape") << "Escape" << false;
        // The "Yes" row dismisses without ever showing the alert.
        QTest::newRow("Yes, without the alert") << "Yes" << false;
    }
    void foundIdentities() {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        // hasRunBefore is set to true before the found-identity screen is shown.
        Onboarding::set(true, Onboarding::BoolDefaultKey::hasRunBefore);
        QVERIFY(Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
            return storage.setIdentities(
                {storedIdentity(QStringLiteral("A")), storedIdentity(QStringLiteral("B"))});
        }));
        // A rescue code is stored so the test can check whether deletion removes it.
        QVERIFY(InsecureStorage::setKeychainString(PersistedRescueCode::kAccount, QStringLiteral("kept")));

        Shown shown(std::make_unique<FoundIdentityOnInstallViewController>());
        auto* found = shown.top<FoundIdentityOnInstallViewController>();
        QVERIFY(shown.stack().isNavigationBarHidden());
        if (answer == QLatin1String("Yes")) {
            found->dismissMe();
        } else {
            found->deleteMe();
            // The alert is presented by the root container rather than pushed onto the stack.
            auto* alert = dynamic_cast<AlertController*>(shown.container->presentedViewController());
            QVERIFY(alert);
            QCOMPARE(alert->alertTitle(), std::optional(QStringLiteral("Delete")));
            QCOMPARE(alert->actions().size(), std::size_t(2));
            if (answer == QLatin1String("Escape"))
                QTest::keyClick(alert->view(), Qt::Key_Escape);
            else
                alert->choose(answer == QLatin1String("Delete") ? 0 : 1);
        }
        QCoreApplication::processEvents();
        // The identities item exists in every case, so deletion must rewrite it rather than remove
        // it.
        const auto item = keychain->find(ZyKeychain::bundleIdentifier(), InsecureStorage::identitiesAccount);
        QVERIFY(item);
        if (deleted) {
            // Deletion leaves an empty JSON array, removes the rescue code and returns to the
            // chooser.
            QCOMPARE(item->value, QByteArray("[]"));
            QVERIFY(!keychain->find(ZyKeychain::bundleIdentifier(), PersistedRescueCode::kAccount));
            QVERIFY(shown.top<NewIDTypeChooserViewController>());
        } else {
            // Any other answer keeps both identities and the rescue code and moves on to the
            // scanner.
            QCOMPARE(Client::shared().insecureStorage().identities().size(), std::size_t(2));
            QVERIFY(keychain->find(ZyKeychain::bundleIdentifier(), PersistedRescueCode::kAccount));
            QVERIFY(shown.top<QRScannerViewController>());
        }
    }

    // The picture takes half the smaller side of the view as it is shown, whatever the window.
    void theFoundImageIsHalfTheShownView_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("tall") << QSize(420, 720);
        QTest::newRow("wide") << QSize(900, 600);
    }
    void theFoundImageIsHalfTheShownView() {
        QFETCH(QSize, size);
        Shown shown(std::make_unique<FoundIdentityOnInstallViewController>());
        auto* found = shown.top<FoundIdentityOnInstallViewController>();
        shown.window.resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        QTRY_COMPARE(found->view()->size(), size);
        auto* imageView = found->view()->findChild<QLabel*>(QStringLiteral("imageView"));
        QVERIFY(imageView);
        // For example, the wide row of 900 by 600 gives a side of 300.
        const int side = std::min(size.width(), size.height()) / 2;
        QTRY_COMPARE(imageView->height(), side);
        QVERIFY(!imageView->pixmap().isNull());
        // The pixmap's longer side equals side, so the picture keeps its aspect ratio inside the
        // label.
        QCOMPARE(std::max(imageView->pixmap().width(), imageView->pixmap().height()), side);
    }

    // The destructive button stands out as such and its title stays readable.
    void theDeleteButtonIsRedAndLegible() {
        Shown shown(std::make_unique<FoundIdentityOnInstallViewController>());
        auto* found = shown.top<FoundIdentityOnInstallViewController>();
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        auto* deleteButton = found->view()->findChild<Button*>(QStringLiteral("deleteButton"));
        QVERIFY(deleteButton);
        QCOMPARE(deleteButton->currentTitle(), QStringLiteral("Delete"));
        // The title must reach a contrast of at least 4.5 against what is drawn behind it.
        const double contrast = drawnContrast(*deleteButton);
        QVERIFY2(contrast >= 4.5, qPrintable(QString::number(contrast)));
        const QColor fill = drawnArea(*deleteButton).pixelColor(2, 2);
        // The sample pixel, two pixels in from the corner, must be more than twice as red as it is
        // green or blue.
        QVERIFY2(fill.red() > 2 * fill.green() && fill.red() > 2 * fill.blue(), qPrintable(fill.name()));
    }

    void aFailedDeleteSaysSoAndStays() {
        QVERIFY(Client::shared().modifyInsecureStorage([](InsecureStorage& storage) {
            return storage.setIdentities({storedIdentity(QStringLiteral("A"))});
        }));
        Shown shown(std::make_unique<FoundIdentityOnInstallViewController>());
        auto* found = shown.top<FoundIdentityOnInstallViewController>();
        // deleteMe only presents the alert. The keychain fails after that and before Delete is
        // chosen, so only the save fails.
        found->deleteMe();
        keychain->setFailing(true);
        static_cast<AlertController*>(shown.container->presentedViewController())->choose(0);
        // The keychain is restored right away so that the steps after the choice are unaffected.
        keychain->setFailing(false);
        auto* alert = dynamic_cast<AlertController*>(shown.container->presentedViewController());
        QVERIFY(alert);
        // A new alert reports the failure, and the found screen stays on top.
        QCOMPARE(alert->message(), std::optional(QStringLiteral("Save Failed")));
        QCOMPARE(shown.top<FoundIdentityOnInstallViewController>(), found);
    }

    void theBackupScreenShowsTheKeptCodeOrNothing() {
        RescueCodeBackupViewController screen;
        ZySQRLBaseUILabel label;
        label.setText(QStringLiteral("stale"));
        // The label is injected before the view loads, and loading with empty storage clears its
        // stale text.
        screen.rescuecodeLabel = &label;
        screen.view();
        QCOMPARE(label.text(), QString());
    }
};

QTEST_MAIN(NewIDChooserTest)
#include "NewIDChooserTest.moc"
