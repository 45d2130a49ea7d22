// Key stretching cost at the stretching parameters (N=512, r=256, p=1, 32 bytes), with the
// competitors run interleaved, round after round, in one process so that all of them see the same
// machine load: our scrypt on each core this processor runs (the portable C one is the previous
// code; the run-time choice is marked), OpenSSL's, libsodium's, EnScrypt as callers run it (16
// iterations on the chosen core with a progress node and an observer), and the floor of the mixing on this
// machine: one iteration is a chain of 524,288 dependent Salsa20/8 cores, each at least 98 dependent
// single-cycle steps (8 rounds of 4 add-rotate-xor steps, plus the input XOR and the final addition), timed
// at the core clock that a loop of dependent additions measures in the same round; beside it the throughput
// floor, the same cores' operations with their dependencies taken away. Ratios are given of the fastest
// rounds and as the median and lowest of the ratios within one round.
//
// Usage: enscrypt_bench [rounds]   (default 15)
//        enscrypt_bench --budget seconds [runs]   (EnScrypt's iterations in a time budget; 3 runs)

#include "identity/EnScrypt.h"
#include "identity/ProgressIndicator.h"
#include "identity/ScryptWorkspace.h"

#include "platform/runtime/NotificationCenter.h"
#include "shared/TkProgress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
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

// clang-format off
// One add-rotate-xor step as the mixing issues it (copy, add, rotate, XOR) in a lane of its own.
#define SIGNET_ARX_STEP(c, t) \
    "movl %%eax, %%" #t "\n\taddl %%ebx, %%" #t "\n\troll $7, %%" #t "\n\txorl %%" #t ", %%" #c "\n\t"
// 125 steps over five lanes, then three more: a core's 128.
#define SIGNET_ARX_STEPS \
    ".rept 25\n\t" \
    SIGNET_ARX_STEP(ecx, r8d) SIGNET_ARX_STEP(edx, r9d) SIGNET_ARX_STEP(esi, r10d) \
    SIGNET_ARX_STEP(edi, r11d) SIGNET_ARX_STEP(r12d, r13d) \
    ".endr\n\t" \
    SIGNET_ARX_STEP(ecx, r8d) SIGNET_ARX_STEP(edx, r9d) SIGNET_ARX_STEP(esi, r10d)
// The 16 feed-forward additions and 16 input XORs of a core's ends.
#define SIGNET_CORE_ENDS \
    ".rept 4\n\t" \
    "addl %%eax, %%ecx\n\taddl %%eax, %%edx\n\taddl %%eax, %%esi\n\taddl %%eax, %%edi\n\t" \
    "xorl %%ebx, %%r12d\n\txorl %%ebx, %%ecx\n\txorl %%ebx, %%edx\n\txorl %%ebx, %%esi\n\t" \
    ".endr"
// clang-format on

// An iteration's cores with their dependencies taken away: each core's 128 add-rotate-xor steps and
// the 32 additions and XORs at its ends, spread over five independent lanes. However short the chain,
// the integer units cannot get through this work faster, so it is a second floor, set by throughput.
double throughputFloorMs() {
    return millisecondsOf([] {
        for (long core = 0; core < static_cast<long>(kCoresPerIteration); ++core) {
            asm volatile(SIGNET_ARX_STEPS SIGNET_CORE_ENDS
                         :
                         :
                         : "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "r13",
                           "cc");
        }
    });
}

#undef SIGNET_CORE_ENDS
#undef SIGNET_ARX_STEPS
#undef SIGNET_ARX_STEP

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string a, b, c;
    file >> a >> b >> c;
    return a + " " + b + " " + c;
}

struct Competitor {
    std::string name;
    std::function<double()> msPerIteration;
    std::vector<double> samples = {};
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

// Iterations EnScrypt makes in a budget of `seconds`, as a caller runs it, `runs` times.
int budgetRuns(int seconds, int runs) {
    std::printf("EnScrypt.forSeconds(%d), %d runs; load average before: %s\n", seconds, runs,
                loadAverage().c_str());
    std::vector<double> counts;
    for (int run = 0; run < runs; ++run) {
        const auto key = EnScrypt::forSeconds(seconds, password, salt, N, R, P);
        if (!key)
            fail("EnScrypt");
        counts.push_back(key->iterations);
        std::printf("run %d: %d iterations\n", run + 1, key->iterations);
    }
    std::printf("iterations: min %.0f, median %.1f, max %.0f; load average after: %s\n", minimum(counts),
                median(counts), *std::max_element(counts.begin(), counts.end()), loadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        return 1;
    }
    // EnScrypt's per-call totals would interleave with the table.
    QLoggingCategory::setFilterRules(QStringLiteral("com.brackenmoor.signet1.*.info=false"));
    // The run-time choice first, as a process makes it on its first stretching.
    ScryptWorkspace::Core chosen = ScryptWorkspace::Core::chosen;
    const double choiceMs = millisecondsOf([&] { chosen = ScryptWorkspace::chosenCore(); });
    std::printf("run-time choice: %s (measured in %.2f ms)\n", ScryptWorkspace::coreName(chosen), choiceMs);
    if (argc > 2 && std::string(argv[1]) == "--budget") {
        return budgetRuns(std::max(1, std::atoi(argv[2])), argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    unsigned char out[32];
    std::atomic<int> reports = 0;
    const NotificationObservation observation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(precentProgressIndicatorName), [&reports](const Notification&) { ++reports; });

    // Every core this processor runs, each in its own workspace; the portable one is the previous code.
    const std::vector<ScryptWorkspace::Core> cores = ScryptWorkspace::availableCores();
    std::vector<std::unique_ptr<ScryptWorkspace>> workspaces;
    std::vector<std::string> names;
    std::vector<Competitor> all;
    for (const auto core : cores) {
        workspaces.push_back(std::make_unique<ScryptWorkspace>(core));
        names.push_back(std::string(core == chosen ? "* " : "  ") + ScryptWorkspace::coreName(core));
        ScryptWorkspace& workspace = *workspaces.back();
        all.push_back({names.back(), [&workspace, &out] {
                           return millisecondsOf([&] {
                               if (!workspace.derive(password, salt, N, R, P, out, sizeof out))
                                   fail("our scrypt");
                           });
                       }});
    }
    const std::size_t chosenAt =
        static_cast<std::size_t>(std::find(cores.begin(), cores.end(), chosen) - cores.begin());
    const std::size_t portableAt = 0;
    const std::size_t openSslAt = all.size();
    all.push_back({"OpenSSL EVP_PBE_scrypt", [&] {
                       return millisecondsOf([&] {
                           if (EVP_PBE_scrypt(password.constData(), static_cast<std::size_t>(password.size()),
                                              reinterpret_cast<const unsigned char*>(salt.constData()),
                                              static_cast<std::size_t>(salt.size()), N, R, P,
                                              64 * 1024 * 1024, out, sizeof out) != 1)
                               fail("OpenSSL scrypt");
                       });
                   }});
    const std::size_t sodiumAt = all.size();
    all.push_back({"libsodium scryptsalsa208sha256_ll", [&] {
                       return millisecondsOf([&] {
                           if (crypto_pwhash_scryptsalsa208sha256_ll(
                                   reinterpret_cast<const uint8_t*>(password.constData()),
                                   static_cast<std::size_t>(password.size()),
                                   reinterpret_cast<const uint8_t*>(salt.constData()),
                                   static_cast<std::size_t>(salt.size()), N, R, P, out, sizeof out) != 0)
                               fail("libsodium scrypt");
                       });
                   }});
    all.push_back(
        {"EnScrypt.forIterations(16) per iteration", [&] {
             const auto parent = TkProgress::create(0);
             return millisecondsOf([&] {
                        if (!EnScrypt::forIterations(kEnScryptIterations, password, salt, N, R, P, parent))
                            fail("EnScrypt");
                    }) /
                    kEnScryptIterations;
         }});
    const std::size_t floorAt = all.size();
    all.push_back({"floor (98 cycles x 524,288 cores)", [] {
                       return kCyclesPerCore * kCoresPerIteration / coreClockHz() * 1000.0;
                   }});
    const std::size_t throughputAt = all.size();
    all.push_back({"throughput floor (the cores' operations)", throughputFloorMs});

    std::printf("EnScrypt mixing, N=%d r=%d p=%d, %d interleaved rounds; load average before: %s\n", N, R, P,
                rounds, loadAverage().c_str());
    // Per round, each core against both floors, and the chosen one against its competitors.
    std::vector<std::vector<double>> versusFloor(cores.size()), versusThroughput(cores.size()),
        choiceVersus(cores.size());
    std::vector<double> versusOpenSSL, versusSodium, versusPrevious;
    // One uncounted run each first: OpenSSL loads its providers on the first call (tens of ms).
    for (auto& c : all) {
        (void)c.msPerIteration();
    }
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with a different competitor, so none always runs first.
        std::vector<double> ms(all.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(round)) % all.size();
            ms[i] = all[i].msPerIteration();
            all[i].samples.push_back(ms[i]);
        }
        for (std::size_t i = 0; i < cores.size(); ++i) {
            versusFloor[i].push_back(ms[i] / ms[floorAt]);
            versusThroughput[i].push_back(ms[i] / ms[throughputAt]);
            choiceVersus[i].push_back(ms[chosenAt] / ms[i]);
        }
        versusPrevious.push_back(ms[chosenAt] / ms[portableAt]);
        versusOpenSSL.push_back(ms[chosenAt] / ms[openSslAt]);
        versusSodium.push_back(ms[chosenAt] / ms[sodiumAt]);
    }
    if (reports.load() != (rounds + 1) * kEnScryptIterations) {
        fail("progress notification count");
    }
    std::printf("%-52s %12s %12s\n", "ms per iteration (* the choice)", "min", "median");
    for (const auto& c : all) {
        std::printf("%-52s %12.2f %12.2f\n", c.name.c_str(), minimum(c.samples), median(c.samples));
    }
    // Ratios three ways: of the competitors' fastest rounds, and the median and lowest of the ratios
    // within one round (a round's competitors share its load; the lowest is the quietest round).
    std::printf("%-52s %12s %12s %12s\n", "ratio", "of minima", "median", "lowest");
    const auto ratio = [&all](const std::string& name, std::size_t i, std::size_t j,
                              const std::vector<double>& rounds) {
        std::printf("%-52s %12.3f %12.3f %12.3f\n", name.c_str(),
                    minimum(all[i].samples) / minimum(all[j].samples), median(rounds), minimum(rounds));
    };
    for (std::size_t i = 0; i < cores.size(); ++i) {
        ratio(names[i] + "/floor", i, floorAt, versusFloor[i]);
        ratio(names[i] + "/throughput floor", i, throughputAt, versusThroughput[i]);
    }
    ratio("choice/OpenSSL", chosenAt, openSslAt, versusOpenSSL);
    ratio("choice/libsodium", chosenAt, sodiumAt, versusSodium);
    ratio("choice/portable C (previous)", chosenAt, portableAt, versusPrevious);
    for (std::size_t i = 1; i < cores.size(); ++i) {
        if (i != chosenAt) {
            ratio(std::string("choice/") + ScryptWorkspace::coreName(cores[i]), chosenAt, i, choiceVersus[i]);
        }
    }
    std::printf("working area: %.2f MiB; load average after: %s\n",
                static_cast<double>(workspaces.front()->reservedBytes()) / (1024.0 * 1024.0),
                loadAverage().c_str());
    return 0;
}
