#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/NotificationCenter.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"
#include "support/FixtureIdentity.h"
#include "support/TestSQRLSite.h"

#include <httplib.h>
#include <mutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using namespace signet;
using testsite::FixtureIdentity;
using testsite::TestSQRLSite;

namespace {

// The site's web pages, served over plain HTTP on loopback so that a browser loads them without
// a certificate: the login page and the success page, each GET recorded.
class SitePages {
public:
    explicit SitePages(QByteArray loginPage)
        : loginPage_(std::move(loginPage)) {
        server_.Get("/login", [this](const httplib::Request&, httplib::Response& res) {
            record("/login");
            res.set_content(loginPage_.toStdString(), "text/html; charset=utf-8");
        });
        server_.Get("/success", [this](const httplib::Request&, httplib::Response& res) {
            record("/success");
            res.set_content("<html><body><p>Signed in</p></body></html>", "text/html; charset=utf-8");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~SitePages() {
        while (thread_.joinable() && !server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server_.stop();
        if (thread_.joinable())
            thread_.join();
    }
    void setLoginPage(QByteArray page) { loginPage_ = std::move(page); }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] QStringList gets() const {
        std::lock_guard lock(mutex_);
        return gets_;
    }

private:
    void record(const QString& path) {
        std::lock_guard lock(mutex_);
        gets_ << path;
    }

    httplib::Server server_;
    QByteArray loginPage_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    QStringList gets_;
};

// The login page of a site: it loads the loopback server's GIF and, once the image is there,
// hands the link to the loopback server.
QByteArray loginPage(const QString& link) {
    const QByteArray path =
        link.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return "<!DOCTYPE html><html><body><img id=\"pixel\" alt=\"\"><script>\n"
           "const pixel = document.getElementById('pixel');\n"
           "pixel.onload = () => { window.location.href = 'http://localhost:25519/" +
           path +
           "'; };\n"
           "pixel.onerror = () => { document.title = 'no gif'; };\n"
           "pixel.src = 'http://localhost:25519/pixel.gif';\n"
           "</script></body></html>";
}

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

void BrowserLoginTest::initTestCase() {
    KeychainBackend::setSharedForTesting(std::make_shared<InMemoryKeychain>());
    UserPresence::setSharedForTesting(std::make_shared<ScriptedUserPresence>(false));
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
}

void BrowserLoginTest::headlessChromiumLandsOnTheSuccessPage() {
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    QVERIFY2(!chromium.isEmpty(), "chromium is installed by scripts/setup");

    const FixtureIdentity fixture = FixtureIdentity::make();
    QVERIFY(Client::shared().save(fixture.identity()));
    Client::shared().setSecureStorage(SecureStorage{ed25519key::fromString(fixture.developedPasswordHex())});

    TestSQRLSite site;
    QVERIFY(site.start());
    site.setScenario(TestSQRLSite::Scenario::NewUser);
    const QString link = site.issueLink();
    SitePages pages(loginPage(link));
    QVERIFY(pages.port() > 0);
    site.setSuccessURL(QStringLiteral("http://127.0.0.1:%1/success").arg(pages.port()));

    NotificationCenter center;
    auto screen = std::make_shared<NullScreen>();
    auto model = AuthenticateModel::make(TransactionStructure(link, true), center, screen);
    QVERIFY(model->SQRLWWW()->isRunning());

    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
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
    QCOMPARE(pages.gets().first(), QStringLiteral("/login"));
    QVERIFY(screen->handedOff.has_value());
    QCOMPARE(screen->handedOff->fragment(), QStringLiteral("Done"));

    browser.kill();
    browser.waitForFinished(10000);
}

QTEST_GUILESS_MAIN(BrowserLoginTest)
#include "BrowserLoginTest.moc"
