/*
 * Runs one end-to-end login through a real headless Chromium: a signed test site issues a link, a
 * local page server offers it to the browser, and an AuthenticateModel picks the link up through
 * its loopback webserver. The test then drives the model to completion and checks that the browser
 * was sent to the success page. NullScreen stands in for the user interface and keeps only the URL
 * the model hands back when it finishes. The services are registered once in initTestCase, before
 * any model is built.
 */
#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLWebserver.h"
#include "support/FixtureIdentity.h"
#include "support/SignedLogin.h"
#include "support/SitePages.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace signet;
using testing::FixtureIdentity;
using testing::SitePages;
using testing::TestSQRLSite;

namespace {

// Ignores every prompt and error, so the model must get through without user input. It records
// only the URL passed to authenticationDidFinish, for the test to check afterwards.
class NullScreen final : public AuthenticateModelDelegateProtocol {
public:
    void presentAsk(const std::vector<ASKParameter::ASKButton>&) override {}
    void showError(const std::exception_ptr&) override {}
    void showUnhandledError(const std::exception_ptr&) override {}
    void showStaleNut() override {}
    void showNotAssociated() override {}
    void authenticationDidFinish(const std::optional<QUrl>& url, const std::optional<Browser>&) override {
        if (url)
            handedOff = *url;
    }
    void updateViewFromModel() override {}
    std::optional<QUrl> handedOff;
};

} // namespace

class BrowserLoginTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void headlessChromiumLandsOnTheSuccessPage();
};

// The real service container is filled first, and then the keychain, user presence and trusted CA
// certificates are swapped for test versions. Without the test CA, the transport would not accept
// the test site's certificate.
void BrowserLoginTest::initTestCase() {
    registerServices(Resolver::mainContainer());
    testing::useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
}

void BrowserLoginTest::headlessChromiumLandsOnTheSuccessPage() {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QVERIFY2(!chromium.isEmpty(), "chromium is installed by scripts/setup");

    testing::SignedLogin login;
    // The NewUser scenario starts a site that does not know this identity yet.
    QVERIFY(login.start(TestSQRLSite::Scenario::NewUser));
    TestSQRLSite& site = login.site;
    const QString link = site.issueLink();
    SitePages pages(SitePages::loginPage(link));
    QVERIFY(pages.port() > 0);
    // The success URL points back at the same page server, so the browser's final redirect shows
    // up in pages.gets().
    site.setSuccessURL(QStringLiteral("http://127.0.0.1:%1/success").arg(pages.port()));

    NotificationCenter center;
    auto screen = std::make_shared<NullScreen>();
    auto model = AuthenticateModel::make(TransactionStructure(link, true), center, screen);
    // The model's loopback webserver must be listening before the browser loads the login page, or
    // the page's hand-off would find no listener.
    QVERIFY(model->SQRLWWW()->isRunning());

    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    // The flags keep Chromium quiet and self-contained, and the fresh profile directory keeps
    // state from leaking between runs.
    browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                             "--disable-component-update", "--disable-sync", "--disable-quic",
                             "--no-first-run", "--user-data-dir=" + profile.path(),
                             QStringLiteral("http://127.0.0.1:%1/login").arg(pages.port())});
    QVERIFY(browser.waitForStarted(10000));

    // The page fetched the GIF and handed the link over; the user unlocks and the login runs.
    QTRY_VERIFY_WITH_TIMEOUT(model->transactionStruct().cps, 60000);
    QCOMPARE(model->browser(), std::optional(Browser::Safari)); // headless Chromium is not named "Chrome"
    model->startNextOperation();
    QTRY_COMPARE_WITH_TIMEOUT(model->state().kind(), TransactionState::Kind::Complete, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(pages.gets().contains(QStringLiteral("/success")), 30000);
    // The first request the page server saw must be the login page, so the success page was
    // reached by redirect.
    QCOMPARE(pages.gets().first(), QStringLiteral("/login"));
    QVERIFY(screen->handedOff.has_value());
    QCOMPARE(screen->handedOff->fragment(), QStringLiteral("Done"));

    // Chromium is killed rather than closed, because it stays alive after the page loads.
    browser.kill();
    browser.waitForFinished(10000);
}

QTEST_GUILESS_MAIN(BrowserLoginTest)
#include "BrowserLoginTest.moc"
