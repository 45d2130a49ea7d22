// A password typed into the sign-in screen leaves no copy in the process's memory: searched for in
// UTF-16, in UTF-8 and spread one character a record, at the end of the login, back at the
// scanner and after the window has gone. The login runs in the application's window against the
// test site, typed as a person types it.

#include "SignInFixture.h"

#include "app/AppDelegate.h"
#include "app/NoNetworkViewController.h"
#include "app/ShellServices.h"
#include "identity/SecureBytes.h"
#include "keeping/Client.h"
#include "platform/desktop/FakeBrowserOpener.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLHTTPTransport.h"
#include "screens/ScreenScenes.h"
#include "screens/signin/AuthenticateViewController.h"
#include "screens/signin/QRScannerViewController.h"
#include "shared/Reachability.h"
#include "support/MainQueue.h"
#include "support/ProcessMemory.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"
#include "uikit/Button.h"

#include <array>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace signet;
using namespace signet::testing;
using testing::FixtureIdentity;
using testing::TestSQRLSite;
using Kind = TransactionState::Kind;

namespace {

constexpr char kMask = 0x5a;

constexpr auto kPassword = maskedSecret<kMask>("purple tuna on a quiet monday");

ViewController* shownScreen(const AppDelegate& app) {
    auto* root = qobject_cast<ZyRootViewController*>(app.window()->rootViewController());
    if (!root || !root->current())
        return nullptr;
    const auto screens = root->current()->viewControllers();
    return screens.empty() ? nullptr : screens.front();
}

QString report(const char* moment, const ProcessMemory::Copies& copies, const QStringList& where) {
    return QStringLiteral("%1: %2 in UTF-16, %3 in UTF-8, %4 spread\n%5")
        .arg(QLatin1String(moment))
        .arg(copies.utf16)
        .arg(copies.utf8)
        .arg(copies.spread)
        .arg(where.join(QLatin1Char('\n')));
}

} // namespace

class TypedPasswordMemoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noCopyOfTheTypedPasswordOutlivesTheSignIn();

private:
    // Searches memory, tells what it found and answers whether it found nothing.
    bool nothingFound(const char* moment) const;

    std::unique_ptr<ProcessMemory> memory_;
    FixtureIdentity fixture_ = FixtureIdentity::make();
    LaterLaunchDefaults defaults_;
};

void TypedPasswordMemoryTest::initTestCase() {
    registerApplicationServices(Resolver::mainContainer());
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    testing::useService<BrowserOpener>(std::make_shared<FakeBrowserOpener>());
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    registerShellScenes();
    registerScreenScenes();
    memory_ = std::make_unique<ProcessMemory>(kPassword.data(), kPassword.size(), kMask);
    QVERIFY(memory_->isValid());
}

bool TypedPasswordMemoryTest::nothingFound(const char* moment) const {
    QStringList where;
    const ProcessMemory::Copies copies = memory_->search(&where);
    qInfo().noquote() << report(moment, copies, where);
    return copies.total() == 0;
}

void TypedPasswordMemoryTest::noCopyOfTheTypedPasswordOutlivesTheSignIn() {
    {
        // The identity's password block, sealed under the password; the text made for it is wiped.
        QString text(static_cast<qsizetype>(memory_->length()), QChar());
        for (std::size_t i = 0; i < memory_->length(); ++i)
            text[static_cast<qsizetype>(i)] = QLatin1Char(memory_->at(i));
        const S4Identity identity = passwordIdentity(fixture_, text);
        secureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
        QVERIFY(Client::shared().save(identity));
    }
    // Nothing of the test's own making is left to be found.
    QVERIFY(nothingFound("before typing"));

    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(TestSQRLSite::Scenario::NewUser);
    auto app = std::make_unique<AppDelegate>(
        [] { return Reachability::create(std::make_shared<FakeReachabilityProvider>(0x2)); });
    app->didFinishLaunching();
    app->applicationDidBecomeActive();
    QVERIFY(app->openURL(site.issueLink()));
    QPointer<AuthenticateViewController> signIn =
        qobject_cast<AuthenticateViewController*>(shownScreen(*app));
    QVERIFY(signIn);
    auto* field = signIn->view()->findChild<QLineEdit*>(QStringLiteral("passwordEntryField"));
    QVERIFY(field);
    QTRY_VERIFY(field->isVisible() && field->isEnabled());
    field->setFocus();
    for (std::size_t i = 0; i < memory_->length(); ++i)
        QTest::keyClick(field, memory_->at(i));
    QTest::mouseClick(signIn->view()->findChild<Button*>(QStringLiteral("passwordButton")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(signIn->model()->state().kind(), Kind::Complete, 60000);
    // Each moment is searched before any is judged, so a failure tells of all three.
    const bool atTheEnd = nothingFound("at the end of the login");

    QTest::mouseClick(signIn->view()->findChild<Button*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<QRScannerViewController*>(shownScreen(*app)));
    QVERIFY(testing::releaseDeferredDeletions());
    QTRY_VERIFY(!signIn);
    const bool atTheScanner = nothingFound("back at the scanner");

    app.reset();
    QVERIFY(testing::releaseDeferredDeletions());
    const bool afterTheWindow = nothingFound("after the window has gone");
    (void)Client::shared().modifyInsecureStorage(
        [](InsecureStorage& storage) { return storage.setIdentities({}); });
    QVERIFY(atTheEnd);
    QVERIFY(atTheScanner);
    QVERIFY(afterTheWindow);
}

QTEST_MAIN(TypedPasswordMemoryTest)
#include "TypedPasswordMemoryTest.moc"
