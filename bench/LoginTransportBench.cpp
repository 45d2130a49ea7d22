// CPU per login on the HTTPS side: the query and ident legs of a login against the loopback test
// site, signed with a fixture identity (no key stretching), run two ways interleaved in one
// process: a fresh transport for each leg (a network access manager, its thread and a TLS
// handshake per request) against one transport for both legs, as a login runs them. The figure is
// the process's CPU time (user + system), so it includes the in-process test site's own share,
// which is the same for both.
//
// Usage: login_transport_bench [rounds]   (default 20; each round runs 5 logins of each kind)

#include "keeping/Client.h"
#include "platform/keychain/InMemoryKeychain.h"
#include "platform/keychain/KeychainBackend.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/ServiceRegistration.h"
#include "protocol/CompositionRoot.h"
#include "protocol/SQRLHTTPTransport.h"
#include "protocol/SQRLRequestStep.h"
#include "protocol/TransactionStructure.h"
#include "shared/Future.h"
#include "support/FixtureIdentity.h"
#include "support/TestSQRLSite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

using namespace signet;
using testing::FixtureIdentity;
using testing::TestSQRLSite;
using Cmd = SQRLClientParameter::Cmd;

namespace {

constexpr int kLoginsPerRound = 5;

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) {
        return t.tv_sec * 1000.0 + t.tv_usec / 1000.0;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::optional<SQRLResponse> runLeg(Cmd command, TransactionStructure& transaction,
                                   const SQRLHTTPTransport& transport) {
    NotificationCenter center;
    auto reply = std::make_shared<std::optional<SQRLResponse>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto future = Future<SQRLResponse>::make([&](Future<SQRLResponse>::Resolver resolver) {
        sendSQRLRequest(command, resolver, transaction, transport, center);
    });
    future->onSuccess([reply, done](const SQRLResponse& response) {
        *reply = response;
        *done = true;
    });
    future->onError([done](const std::exception_ptr&) { *done = true; });
    QElapsedTimer clock;
    clock.start();
    while (!done->load() && clock.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done->load() ? *reply : std::nullopt;
}

// One login's two legs; with sharedTransport false each leg gets a transport of its own.
bool login(TestSQRLSite& site, bool sharedTransport) {
    TransactionStructure transaction(site.issueLink(), true);
    SQRLHTTPTransport first;
    first.useragent = QStringLiteral("Signet benchmark");
    const auto query = runLeg(Cmd::query, transaction, first);
    if (!query)
        return false;
    transaction.stash(*query);
    SQRLHTTPTransport second;
    second.useragent = first.useragent;
    const auto ident = runLeg(Cmd::ident, transaction, sharedTransport ? first : second);
    return ident.has_value() && ident->url.has_value();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("com.brackenmoor.signet1.*.info=false"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    registerServices(Resolver::mainContainer());
    registerInstance<KeychainBackend>(Resolver::mainContainer(), std::make_shared<InMemoryKeychain>());
    SQRLHTTPTransport::addTrustedCACertificatesForTesting(TestSQRLSite::trustedCACertificatePem());
    const FixtureIdentity fixture = FixtureIdentity::make(0);
    if (!Client::shared().save(fixture.identity()))
        return 1;
    Client::shared().setSecureStorage(SecureStorage{ed25519key::fromString(fixture.developedPasswordHex())});
    TestSQRLSite site;
    if (!site.start())
        return 1;
    site.setScenario(TestSQRLSite::Scenario::NewUser);
    if (!login(site, true))
        return 1; // warm-up, and a check that a login goes through

    std::vector<double> perLeg, perLogin;
    for (int round = 0; round < rounds; ++round) {
        for (int kind = 0; kind < 2; ++kind) {
            const bool shared = (kind + round) % 2 == 0;
            const double start = cpuMilliseconds();
            for (int i = 0; i < kLoginsPerRound; ++i) {
                if (!login(site, shared)) {
                    std::fprintf(stderr, "a login failed\n");
                    return 1;
                }
            }
            (shared ? perLogin : perLeg).push_back((cpuMilliseconds() - start) / kLoginsPerRound);
        }
    }
    std::printf("CPU per login (both legs, no key stretching), %d rounds of %d logins each\n", rounds,
                kLoginsPerRound);
    std::printf("%-40s min %7.2f ms  median %7.2f ms\n", "a transport for each leg",
                *std::min_element(perLeg.begin(), perLeg.end()), median(perLeg));
    std::printf("%-40s min %7.2f ms  median %7.2f ms\n", "one transport for both legs",
                *std::min_element(perLogin.begin(), perLogin.end()), median(perLogin));
    std::printf("ratio (one/each) of medians: %.3f\n", median(perLogin) / median(perLeg));
    return 0;
}
