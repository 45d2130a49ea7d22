// The whole road in the window: chooser, rescue code, password, done, scanner; then one login
// with the new identity against the test site. Built twice: with the fast stretching clock, and
// (NewIdentityRoadSlowTest) with the real budgets.

#include "NewIdentityTestSupport.h"

#include "app/ShellServices.h"
#include "app/ZyRootViewController.h"
#include "keeping/Client.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/URLComponents.h"
#include "screens/identity/DidCreateNewIDViewController.h"
#include "screens/identity/NewIDTypeChooserViewController.h"
#include "screens/identity/NewRescueCodeViewController.h"
#include "screens/identity/NewRescueCodeViewModel.h"
#include "screens/identity/Onboarding.h"
#include "screens/identity/SetIDPasswordViewController.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/QRScannerViewController.h"
#include "support/KeepingTestSupport.h"
#include "support/TestSQRLSite.h"
#include "uikit/Window.h"

#include <QTest>

using namespace signet;
using namespace signet::testing;
using testing::TestSQRLSite;

namespace {

// Typed into both password fields and later passed to checkPassword, so the login only unlocks if
// the identity was stored under this same password.
const QString kPassword = QStringLiteral("correct horse battery staple");
#ifdef SIGNET_REAL_STRETCHING
constexpr int kStretchTimeout = 60000;
#else
// With the fast clock each stretching ends after its first iteration, so a third of the real
// budget is enough; the password step still gets twice this, 40000 ms.
constexpr int kStretchTimeout = 20000;
#endif

// The sign-in screen's side of the login, reduced to what this test reads.
class LoginWatcher final : public AuthenticateModelDelegateProtocol {
public:
    // Every callback except updateViewFromModel appends its own name to calls; the test later asks
    // only whether a name is present, not how often it came.
    void presentAsk(const std::vector<ASKParameter::ASKButton>&) override { calls << "presentAsk"; }
    void showError(const std::exception_ptr&) override { calls << "showError"; }
    void showUnhandledError(const std::exception_ptr&) override { calls << "showUnhandledError"; }
    void showStaleNut() override { calls << "showStaleNut"; }
    void showNotAssociated() override { calls << "showNotAssociated"; }
    void authenticationDidFinish(const std::optional<QUrl>&, const std::optional<Browser>&) override {
        calls << "authenticationDidFinish";
    }
    void updateViewFromModel() override {}
    QStringList calls;
};

// dynamic_cast yields nullptr while the top of root's current stack is some other screen, so
// QTRY_VERIFY can poll this until a push has landed.
template <class Screen> Screen* topOf(ZyRootViewController& root) {
    return dynamic_cast<Screen*>(root.current()->topViewController());
}

// A failed QVERIFY here records the failure and returns from click alone; the calling test goes on
// to its own next check. Clicking a hidden or disabled widget would otherwise do nothing and fail
// much later.
void click(QWidget* button) {
    QVERIFY(button);
    QVERIFY(button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class NewIdentityRoadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        registerApplicationServices(Resolver::mainContainer());
        removeAccounts({InsecureStorage::identitiesAccount, InsecureStorage::biometricDataAccount,
                        InsecureStorage::biometricKeyAccount});
        SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
        registerScreenScenes();
    }

    void aNewIdentityIsMadeInTheWindowAndSignsIn() {
#ifndef SIGNET_REAL_STRETCHING
        // The destructor at the end of the test re-registers an empty clock, which brings back the
        // screens' own clock.
        FastStretching fast;
#endif
        TemporaryDefaults defaults;
        // Both flags are written into the fresh defaults before the window exists; right after the
        // window is shown the test expects the chooser on top.
        Onboarding::set(true, Onboarding::BoolDefaultKey::hasRunBefore);
        Onboarding::set(true, Onboarding::BoolDefaultKey::NewIDTypeChooserViewControllerHelp);

        Window window;
        window.setRootViewController(std::make_unique<ZyRootViewController>());
        // The static_cast holds because the root was set to a ZyRootViewController on the line
        // before.
        auto& root = static_cast<ZyRootViewController&>(*window.rootViewController());
        window.resize(420, 720);
        window.makeKeyAndVisible();
        QCoreApplication::processEvents();

        auto* chooser = topOf<NewIDTypeChooserViewController>(root);
        QVERIFY(chooser);
        click(chooser->view()->findChild<QWidget*>(QStringLiteral("generateButton")));

        QTRY_VERIFY(topOf<NewRescueCodeViewController>(root));
        auto* rescue = topOf<NewRescueCodeViewController>(root);
        // Read before anything else: it is typed back into the entry field and later used to
        // decrypt the stored type2 record.
        const QString code = rescue->viewModel()->model.rescueCode.string;
        QTRY_VERIFY(rescue->mainView()->validateRescueCodeButton()->isVisible());
        click(rescue->mainView()->validateRescueCodeButton());
        // The progress screen is presented over the root while the rescue code block is made; the
        // wait ends when it is dismissed.
        QVERIFY(root.presentedViewController());
        QTRY_VERIFY_WITH_TIMEOUT(!root.presentedViewController(), kStretchTimeout);
        QLineEdit* entry = rescue->mainView()->rescueCodeEntryTextfield();
        entry->setFocus();
        QTest::keyClicks(entry, code);
        QTRY_VERIFY(rescue->mainView()->nextNavButton()->isVisible());
        click(rescue->mainView()->nextNavButton());

        QTRY_VERIFY(topOf<SetIDPasswordViewController>(root));
        auto* password = topOf<SetIDPasswordViewController>(root);
        for (QLineEdit* field : {password->mainView()->passwordPromptTextField1(),
                                 password->mainView()->passwordPromptTextField2()}) {
            field->setFocus();
            QTest::keyClicks(field, kPassword);
        }
        QTRY_VERIFY(password->mainView()->setPasswordButton()->isEnabled());
        click(password->mainView()->setPasswordButton());
        // The password stretching runs under a presented progress screen; once the done screen is
        // on top, nothing may be left presented.
        QVERIFY(root.presentedViewController());
        QTRY_VERIFY_WITH_TIMEOUT(topOf<DidCreateNewIDViewController>(root), 2 * kStretchTimeout);
        QVERIFY(!root.presentedViewController());

        auto* done = topOf<DidCreateNewIDViewController>(root);
        QTRY_VERIFY(done->mainView()->doneButton()->isVisible());
        click(done->mainView()->doneButton());
        // Done leaves a single controller on the stack, and it must be the scanner.
        QCOMPARE(root.current()->viewControllers().size(), std::size_t(1));
        QVERIFY(topOf<QRScannerViewController>(root));

        // Stored as the default identity, in the keyring.
        const std::vector<S4Identity> stored = InsecureStorage().identities();
        QCOMPARE(stored.size(), std::size_t(1));
        QVERIFY(stored.front().type1Record && stored.front().type2Record);
        // Proves the stored type2 record is the one made from the rescue code shown on the screen.
        QVERIFY(stored.front().type2Record->decrypt(code));
        QCOMPARE(Client::shared().insecureStorage().defaultIdentity()->uuid, stored.front().uuid);

        signInWithTheNewIdentity();
    }

private:
    void signInWithTheNewIdentity() {
        TestSQRLSite site;
        QVERIFY(site.start());
        site.setScenario(TestSQRLSite::Scenario::NewUser);
        NotificationCenter center;
        auto watcher = std::make_shared<LoginWatcher>();
        const QString link = site.issueLink();
        QVERIFY(sqrlURLComponents(link));
        auto model = AuthenticateModel::make(TransactionStructure(link, false), center, watcher);

        std::optional<bool> unlocked;
        auto check = Future<bool>::make([&](const Future<bool>::Resolver& resolver) {
            // The stretching of the password runs here, hence the kStretchTimeout wait; unlocked
            // stays empty until onSuccess fires.
            model->checkPassword(resolver, SecureBytes::fromUtf8(kPassword), nullptr);
        });
        check->onSuccess([&](const bool& ok) { unlocked = ok; });
        QTRY_VERIFY_WITH_TIMEOUT(unlocked.has_value(), kStretchTimeout);
        QVERIFY(*unlocked);

        // Drives the remaining login steps; authenticationDidFinish marks their end, after which
        // the state must be Complete.
        model->startNextOperation();
        QTRY_VERIFY_WITH_TIMEOUT(watcher->calls.contains("authenticationDidFinish"), 20000);
        QCOMPARE(model->state().kind(), TransactionState::Kind::Complete);
        QVERIFY(watcher->calls.contains("showNotAssociated"));
        bool identSigned = false;
        // Each ident request overwrites identSigned, so the last one decides: its ids must check
        // as Valid and it must carry suk.
        for (const auto& request : site.requests())
            if (request.client.value("cmd") == QLatin1String("ident"))
                identSigned = request.ids == TestSQRLSite::Check::Valid && request.client.contains("suk");
        QVERIFY(identSigned);
    }
};

// QTEST_MAIN builds the application and runs the slots in order; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(NewIdentityRoadTest)
#include "NewIdentityRoadTest.moc"
