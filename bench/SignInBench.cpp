// A whole login driven from the window against the test site on loopback: the link entry builds the
// sign-in screen, the password is typed and the button pressed, the query and ident run, and the
// login completes. Reports wall time and process CPU time per login, and beside it, measured in
// the same run, the CPU time of the key stretching the password check does, so that the rest is
// the login's own cost. The test site runs in a child process (this program started again with
// --site), so its TLS and signature checks are not counted as the client's.
//
// Usage: signin_bench [logins] [stretch iterations]   (default 10 and 1)

#include "app/AppDelegate.h"
#include "app/NoNetworkViewController.h"
#include "app/ShellServices.h"
#include "app/ZyRootViewController.h"
#include "identity/ByteView.h"
#include "identity/EnScrypt.h"
#include "identity/S4Type1Record.h"
#include "keeping/Client.h"
#include "platform/desktop/FakeBrowserOpener.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/net/FakeReachabilityProvider.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/UserDefaults.h"
#include "protocol/AuthenticateModel.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SQRLHTTPTransport.h"
#include "screens/ScreenScenes.h"
#include "screens/ScreenServices.h"
#include "screens/signin/AuthenticateViewController.h"
#include "shared/Reachability.h"
#include "support/FixtureIdentity.h"
#include "support/TestServices.h"
#include "support/TestSQRLSite.h"
#include "uikit/Button.h"
#include "uikit/NavigationController.h"
#include "uikit/Window.h"

#include <algorithm>
#include <ctime>
#include <iostream>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <string>
#include <string_view>
#include <vector>

using namespace signet;
using testing::FixtureIdentity;
using testing::TestSQRLSite;

namespace {

const QString password = QStringLiteral("correct horse battery staple");

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Runs the event loop until done() holds or the time is up. It sleeps until events come (a
// coarse timer wakes it to look again), so the waiting costs no CPU of its own.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(10);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

AuthenticateViewController* shownSignIn(const AppDelegate& app) {
    auto* root = qobject_cast<ZyRootViewController*>(app.window()->rootViewController());
    const auto screens =
        root && root->current() ? root->current()->viewControllers() : std::vector<ViewController*>{};
    return screens.empty() ? nullptr : qobject_cast<AuthenticateViewController*>(screens.front());
}

// The site's side: serves the fixture identity's account and answers each "link" line on standard
// input with a fresh login link on standard output, until the input ends.
int runSite() {
    TestSQRLSite site;
    if (!site.start())
        return 1;
    site.setScenario(TestSQRLSite::Scenario::ReturningUser);
    const FixtureIdentity fixture = FixtureIdentity::make();
    const auto [suk, vuk] = FixtureIdentity::serverUnlockKeys(fixture.identityLockKey);
    site.addAccount(FixtureIdentity::sitePublicKey(fixture.identityMasterKey, QStringLiteral("127.0.0.1")),
                    {suk, vuk});
    // The certificate authority is made at run time: the client trusts this process's one.
    std::cout << TestSQRLSite::trustedCACertificatePem().toBase64().toStdString() << std::endl;
    std::string line;
    while (std::getline(std::cin, line))
        std::cout << site.issueLink().toStdString() << std::endl;
    return 0;
}

// The next line the site's process writes, or nothing when it does not answer.
QByteArray lineFrom(QProcess& site) {
    while (!site.canReadLine())
        if (!site.waitForReadyRead(10000))
            return {};
    return site.readLine().trimmed();
}

QString linkFrom(QProcess& site) {
    site.write("link\n");
    return QString::fromUtf8(lineFrom(site));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--site")
        return runSite();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int logins = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int iterations = argc > 2 ? std::max(1, atoi(argv[2])) : 1;
    QTextStream out(stdout);

    registerServices(Resolver::mainContainer());
    registerScreenServices(Resolver::mainContainer());
    registerShellServices(Resolver::mainContainer());
    testing::useService<KeychainBackend>(std::make_shared<InMemoryKeychain>());
    testing::useService<UserPresence>(std::make_shared<ScriptedUserPresence>(false));
    testing::useService<BrowserOpener>(std::make_shared<FakeBrowserOpener>());
    UserDefaults::standard().setValue(QStringLiteral("Onboarding.hasRunBefore"), true);
    registerShellScenes();
    registerScreenScenes();

    // The identity's password block opens after `iterations` stretching iterations.
    const FixtureIdentity fixture = FixtureIdentity::make();
    S4Identity identity = fixture.identity();
    S4Type1Record& block = *identity.type1Record;
    if (!block.decryptInPlace(ByteView(fixture.developedPassword)))
        return 1;
    block.scryptIterationCount = iterations;
    const auto stretch = [&] {
        return EnScrypt::forIterations(iterations, SecureBytes::fromUtf8(password),
                                       block.scryptRandomSalt.bytes(), EnScrypt::defaultN, EnScrypt::defaultR,
                                       EnScrypt::defaultP);
    };
    const auto developed = stretch();
    if (!developed || !block.seal(*developed) || !Client::shared().save(identity))
        return 1;

    QProcess site;
    site.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    site.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--site")});
    if (!site.waitForStarted())
        return 1;
    const QByteArray authority = QByteArray::fromBase64(lineFrom(site));
    if (authority.isEmpty())
        return 1;
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(authority);

    AppDelegate app([] { return Reachability::create(std::make_shared<FakeReachabilityProvider>(0x2)); });
    app.didFinishLaunching();
    app.applicationDidBecomeActive();

    std::vector<double> wall, cpu, stretchCpu;
    for (int i = 0; i < logins + 1; ++i) {
        const QString link = linkFrom(site);
        if (link.isEmpty())
            return 1;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = processCpuMs();
        app.openURL(link);
        AuthenticateViewController* signIn = shownSignIn(app);
        if (!signIn)
            return 1;
        auto* field = signIn->view()->findChild<QLineEdit*>(QStringLiteral("passwordEntryField"));
        auto* button = signIn->view()->findChild<Button*>(QStringLiteral("passwordButton"));
        if (!spinUntil([&] { return field->isVisible() && field->isEnabled(); }))
            return 1;
        field->setText(password);
        button->click();
        const auto model = signIn->model();
        if (!spinUntil([&] { return model->state().kind() == TransactionState::Kind::Complete; }))
            return 1;
        const double loginWall = double(clock.nsecsElapsed()) / 1e6;
        const double loginCpu = processCpuMs() - cpuStart;
        // The same stretching on its own, in the same run.
        const double stretchStart = processCpuMs();
        (void)stretch();
        const double stretchMs = processCpuMs() - stretchStart;
        // The first login warms caches and the JavaScript engine; it is not counted.
        if (i == 0)
            continue;
        wall.push_back(loginWall);
        cpu.push_back(loginCpu);
        stretchCpu.push_back(stretchMs);
    }

    site.closeWriteChannel();
    site.waitForFinished();
    const double rest = median(cpu) - median(stretchCpu);
    out << QStringLiteral("logins: %1, stretching iterations: %2\n").arg(logins).arg(iterations);
    out << QStringLiteral("wall per login (median):            %1 ms\n").arg(median(wall), 0, 'f', 1);
    out << QStringLiteral("CPU per login (median):             %1 ms\n").arg(median(cpu), 0, 'f', 1);
    out << QStringLiteral("CPU of the key stretching (median): %1 ms\n").arg(median(stretchCpu), 0, 'f', 1);
    out << QStringLiteral("CPU of everything else:             %1 ms (goal: under 50 ms)\n")
               .arg(rest, 0, 'f', 1);
    return 0;
}
