// Key stretching cost at the stretching parameters (N=512, r=256, p=1, 32 bytes), with the
// competitors run interleaved, round after round, in one process so that all of them see the same
// machine load: our scrypt, the same in portable C (the previous code), OpenSSL's,
// libsodium's, EnScrypt as callers run it (16 iterations with a
// progress node and an observer), and the floor of the mixing on this machine: one iteration is a
// chain of 524,288 dependent Salsa20/8 cores, each at least 98 dependent single-cycle steps (8 rounds
// of 4 add-rotate-xor steps, plus the input XOR and the final addition), timed at the core clock
// that a loop of dependent additions measures in the same round.
//
// Usage: enscrypt_bench [rounds]   (default 15)

#include "identity/EnScrypt.h"
#include "identity/ProgressIndicator.h"
#include "identity/ScryptWorkspace.h"

#include "platform/runtime/NotificationCenter.h"
#include "shared/TkProgress.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <openssl/evp.h>
#include <QLoggingCategory>
#include <sodium.h>
#include <string>
#include <vector>

using namespace signet;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int N = EnScrypt::defaultN;
constexpr int R = EnScrypt::defaultR;
constexpr int P = EnScrypt::defaultP;
constexpr double kCyclesPerCore = 98.0;
constexpr double kCoresPerIteration = 2.0 * N * 2.0 * R; // two passes of N BlockMixes of 2r cores
constexpr int kEnScryptIterations = 16;
const QByteArray password("correct horse battery staple");
const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");

template <typename F> double millisecondsOf(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Cycles per second of one core, from a chain of dependent additions (one cycle each).
double coreClockHz() {
    constexpr long additions = 400'000'000;
    std::uint64_t x = 0;
    const double ms = millisecondsOf([&] {
        for (long i = 0; i < additions; i += 8) {
            asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                         "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                         : "+r"(x));
        }
    });
    return static_cast<double>(additions) / (ms / 1000.0);
}

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string a, b, c;
    file >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Competitor {
    const char* name;
    std::function<double()> msPerIteration;
    std::vector<double> samples;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double minimum(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void fail(const char* what) {
    std::fprintf(stderr, "%s failed\n", what);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        return 1;
    }
    // EnScrypt's per-call totals would interleave with the table.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brackenmoor.signet1.*.info=false"));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    unsigned char out[32];
    ScryptWorkspace workspace;
    ScryptWorkspace portable(ScryptWorkspace::Core::portable);
    std::atomic<int> reports = 0;
    const NotificationObservation observation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(precentProgressIndicatorName), [&reports](const Notification&) { ++reports; });

    std::array<Competitor, 6> all{{
        {"ours (ScryptWorkspace)",
         [&] {
             return millisecondsOf([&] {
                 if (!workspace.derive(password, salt, N, R, P, out, sizeof out))
                     fail("our scrypt");
             });
         },
         {}},
        {"ours, portable C (previous)",
         [&] {
             return millisecondsOf([&] {
                 if (!portable.derive(password, salt, N, R, P, out, sizeof out))
                     fail("our portable scrypt");
             });
         },
         {}},
        {"OpenSSL EVP_PBE_scrypt",
         [&] {
             return millisecondsOf([&] {
                 if (EVP_PBE_scrypt(password.constData(), static_cast<std::size_t>(password.size()),
                                    reinterpret_cast<const unsigned char*>(salt.constData()),
                                    static_cast<std::size_t>(salt.size()), N, R, P, 64 * 1024 * 1024, out,
                                    sizeof out) != 1)
                     fail("OpenSSL scrypt");
             });
         },
         {}},
        {"libsodium scryptsalsa208sha256_ll",
         [&] {
             return millisecondsOf([&] {
                 if (crypto_pwhash_scryptsalsa208sha256_ll(
                         reinterpret_cast<const uint8_t*>(password.constData()),
                         static_cast<std::size_t>(password.size()),
                         reinterpret_cast<const uint8_t*>(salt.constData()),
                         static_cast<std::size_t>(salt.size()), N, R, P, out, sizeof out) != 0)
                     fail("libsodium scrypt");
             });
         },
         {}},
        {"EnScrypt.forIterations(16) per iteration",
         [&] {
             const auto parent = TkProgress::create(0);
             return millisecondsOf([&] {
                        if (!EnScrypt::forIterations(kEnScryptIterations, password, salt, N, R, P, parent))
                            fail("EnScrypt");
                    }) /
                    kEnScryptIterations;
         },
         {}},
        {"floor (98 cycles x 524,288 cores)",
         [] { return kCyclesPerCore * kCoresPerIteration / coreClockHz() * 1000.0; },
         {}},
    }};

    std::printf("EnScrypt mixing, N=%d r=%d p=%d, %d interleaved rounds; load average before: %s\n", N, R, P,
                rounds, loadAverage().c_str());
    std::vector<double> versusOpenSSL, versusFloor, versusSodium, versusPrevious;
    // One uncounted run each first: OpenSSL loads its providers on the first call (tens of ms).
    for (auto& c : all) {
        (void)c.msPerIteration();
    }
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with a different competitor, so none always runs first.
        std::array<double, all.size()> ms{};
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(round)) % all.size();
            ms[i] = all[i].msPerIteration();
            all[i].samples.push_back(ms[i]);
        }
        versusPrevious.push_back(ms[0] / ms[1]);
        versusOpenSSL.push_back(ms[0] / ms[2]);
        versusSodium.push_back(ms[0] / ms[3]);
        versusFloor.push_back(ms[0] / ms[5]);
    }
    if (reports.load() != (rounds + 1) * kEnScryptIterations) {
        fail("progress notification count");
    }
    std::printf("%-42s %12s %12s\n", "ms per iteration", "min", "median");
    for (const auto& c : all) {
        std::printf("%-42s %12.2f %12.2f\n", c.name, minimum(c.samples), median(c.samples));
    }
    std::printf("ours/OpenSSL    min-of-rounds %.3f   median of per-round ratios %.3f\n",
                minimum(versusOpenSSL), median(versusOpenSSL));
    std::printf("ours/libsodium  min-of-rounds %.3f   median of per-round ratios %.3f\n",
                minimum(versusSodium), median(versusSodium));
    std::printf("ours/previous   min-of-rounds %.3f   median of per-round ratios %.3f\n",
                minimum(versusPrevious), median(versusPrevious));
    std::printf("ours/floor      min-of-rounds %.3f   median of per-round ratios %.3f\n",
                minimum(versusFloor), median(versusFloor));
    std::printf("working area: %.2f MiB; load average after: %s\n",
                static_cast<double>(workspace.reservedBytes()) / (1024.0 * 1024.0), loadAverage().c_str());
    return 0;
}
