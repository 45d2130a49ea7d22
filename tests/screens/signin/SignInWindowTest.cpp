// Whole logins driven from the application's window: the delegate, the root container and the real
// screens in a real keyring session, against the test site on loopback.

#include "SignInFixture.h"

#include "app/AppDelegate.h"
#include "app/NoNetworkViewController.h"
#include "app/ShellServices.h"
#include "keeping/Client.h"
#include "platform/desktop/FakeBrowserOpener.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/UserDefaults.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLHTTPTransport.h"
#include "scanner/QrImages.h"
#include "scanner/UseFakeCamera.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "shared/LocalizedTexts.h"
#include "shared/Reachability.h"
#include "support/MainQueue.h"
#include "support/SitePages.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"
#include "uikit/Button.h"
#include "widgets/ZyProgressView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace signet;
using namespace signet::testing;
using testing::FixtureIdentity;
using testing::SitePages;
using testing::TestSQRLSite;
using Kind = TransactionState::Kind;

namespace {

const QString password = QStringLiteral("correct horse battery staple");

template <typename Widget> Widget* find(ViewController& screen, const char* name) {
    return screen.view()->findChild<Widget*>(QLatin1String(name));
}

// The screen at the root of what the window's container shows.
ViewController* shownScreen(const AppDelegate& app) {
    auto* root = qobject_cast<ZyRootViewController*>(app.window()->rootViewController());
    if (!root || !root->current())
        return nullptr;
    const auto screens = root->current()->viewControllers();
    return screens.empty() ? nullptr : screens.front();
}

// The user types the password and presses the button, as they would.
void typePasswordAndSignIn(AuthenticateViewController& screen) {
    auto* field = find<QLineEdit>(screen, "passwordEntryField");
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible() && field->isEnabled());
    field->setFocus();
    QTest::keyClicks(field, password);
    QTest::mouseClick(find<Button>(screen, "passwordButton"), Qt::LeftButton);
}

// With the keyboard alone: the focus is on the password field once the screen is up; the person
// types and presses Return.
void typePasswordAndReturn() {
    QWidget* focused = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((focused = QApplication::focusWidget()) &&
                                 focused->objectName() == QStringLiteral("passwordEntryField"),
                             10000);
    QTest::keyClicks(focused, password);
    QTest::keyClick(focused, Qt::Key_Return);
}

} // namespace

class SignInWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void linkEntryLandsTheBrowserOnTheSuccessPage();
    void scannedCodeSignsIn();

private:
    std::unique_ptr<AppDelegate> launch();

    std::unique_ptr<TestSQRLSite> site_;
    std::shared_ptr<FakeBrowserOpener> opener_;
    FixtureIdentity fixture_ = FixtureIdentity::make();
    // Not the first run: the chooser shows the scanner.
    LaterLaunchDefaults defaults_;
};

void SignInWindowTest::initTestCase() {
    registerApplicationServices(Resolver::mainContainer());
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    registerShellScenes();
    registerScreenScenes();
}

void SignInWindowTest::init() {
    opener_ = std::make_shared<FakeBrowserOpener>();
    testing::useService<BrowserOpener>(opener_);
    site_ = std::make_unique<TestSQRLSite>();
    QVERIFY(site_->start());
    site_->setScenario(TestSQRLSite::Scenario::NewUser);
    QVERIFY(Client::shared().save(passwordIdentity(fixture_, password)));
}

void SignInWindowTest::cleanup() {
    // Also after a failed check: the next test gets the default camera.
    ocelot::OcelotViewController::setDefaultCameraBackend(nullptr);
    ocelot::OcelotViewController::setDefaultCameraAuthorization(nullptr);
    site_.reset();
    (void)Client::shared().modifyInsecureStorage(
        [](InsecureStorage& storage) { return storage.setIdentities({}); });
    QVERIFY(testing::releaseDeferredDeletions());
}

std::unique_ptr<AppDelegate> SignInWindowTest::launch() {
    auto app = std::make_unique<AppDelegate>(
        [] { return Reachability::create(std::make_shared<FakeReachabilityProvider>(0x2)); });
    app->didFinishLaunching();
    app->applicationDidBecomeActive();
    return app;
}

void SignInWindowTest::linkEntryLandsTheBrowserOnTheSuccessPage() {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QVERIFY2(!chromium.isEmpty(), "chromium is installed by scripts/setup");
    const QString link = site_->issueLink();
    SitePages pages(SitePages::loginPage(link));
    QVERIFY(pages.port() > 0);
    site_->setSuccessURL(pages.url(QStringLiteral("/success")));

    const auto app = launch();
    QVERIFY(qobject_cast<QRScannerViewController*>(shownScreen(*app)));
    QVERIFY(app->openURL(link));
    auto* signIn = qobject_cast<AuthenticateViewController*>(shownScreen(*app));
    QVERIFY(signIn);
    QVERIFY(signIn->model()->transactionStruct().sameDevice);

    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium,
                  {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--disable-quic", "--no-first-run",
                   "--user-data-dir=" + profile.path(), pages.url(QStringLiteral("/login"))});
    QVERIFY(browser.waitForStarted(10000));
    // The page handed the link to the loopback server; then the user signs in.
    QTRY_VERIFY_WITH_TIMEOUT(signIn->model()->transactionStruct().cps, 60000);
    typePasswordAndSignIn(*signIn);

    QTRY_VERIFY_WITH_TIMEOUT(pages.gets().contains(QStringLiteral("/success")), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(opener_->opened().size(), std::size_t(1), 10000);
    QCOMPARE(opener_->opened().front().url.fragment(), QStringLiteral("Done"));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QRScannerViewController*>(shownScreen(*app)), 10000);
    browser.kill();
    browser.waitForFinished(10000);
}

void SignInWindowTest::scannedCodeSignsIn() {
    // The code as the site wrote it, capitals in the host: the first request must name it so.
    const QString link = site_->issueLink(QStringLiteral("/sqrl"), {}, QStringLiteral("LocalHost"));
    const auto symbol = ocelot::testing::byteModeSymbol(link.toUtf8(), 3, QR_ECLEVEL_M);
    QVERIFY(symbol);
    auto camera = std::make_shared<ocelot::testing::FakeCamera>();
    camera->photo = symbol->image;
    ocelot::testing::useFakeCamera(camera);

    const auto app = launch();
    auto* scanner = qobject_cast<QRScannerViewController*>(shownScreen(*app));
    QVERIFY(scanner);
    QTRY_VERIFY(camera->startCalls > 0);
    // A tap on the preview takes the photo of the login's code.
    QWidget* preview = scanner->stackView()->arrangedSubviews().front();
    QTest::mouseClick(preview, Qt::LeftButton, {}, preview->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<AuthenticateViewController*>(shownScreen(*app)), 10000);
    auto* signIn = qobject_cast<AuthenticateViewController*>(shownScreen(*app));
    QVERIFY(!signIn->model()->transactionStruct().sameDevice);
    typePasswordAndReturn();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(signIn->model()->state().kind() == Kind::Complete ||
                                 signIn->model()->state().kind() == Kind::Error,
                             60000);
    QCOMPARE(signIn->model()->state().kind(), Kind::Complete);

    // The site knows the identity now; no browser of this computer was involved.
    const QString idk =
        FixtureIdentity::sitePublicKey(fixture_.identityMasterKey, QStringLiteral("localhost"));
    QVERIFY(site_->account(idk).has_value());
    QCOMPARE(site_->requests().front().serverText, link.toUtf8());
    QVERIFY(opener_->opened().empty());
    // The screen stays and says so: the site did not know the identity, and nothing failed.
    QCOMPARE(shownScreen(*app), signIn);
    QTRY_COMPARE(signIn->statusText(), Texts::UnknownIdentityAtSite());
    auto* done = find<Button>(*signIn, "statusMessageButton1");
    QTRY_VERIFY(done->isVisible());
    QCOMPARE(done->title(ControlState::Normal), Texts::Done());
    QTRY_COMPARE(find<ZyProgressView>(*signIn, "progressIndicator")->percentageLabel()->text(),
                 QStringLiteral("100%"));
    // The focus waits on Done: Return leads back to the scanner.
    QTRY_COMPARE(QApplication::focusWidget(), done);
    QTest::keyClick(done, Qt::Key_Return);
    QTRY_VERIFY(qobject_cast<QRScannerViewController*>(shownScreen(*app)));
}

QTEST_MAIN(SignInWindowTest)
#include "SignInWindowTest.moc"
