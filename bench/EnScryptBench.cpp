// Key stretching cost: raw scrypt calls of libsodium and OpenSSL against EnScrypt at the stretching
// parameters (N=512, r=256, p=1, 32 bytes). "per iteration" is comparable across all rows.
// "peak MiB" is the growth of resident memory during a case; memory the allocator kept from an
// earlier case does not show again.

#include "identity/EnScrypt.h"
#include "identity/ProgressIndicator.h"
#include "identity/ScryptWorkspace.h"

#include "platform/runtime/NotificationCenter.h"
#include "shared/TkProgress.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <fstream>
#include <openssl/evp.h>
#include <sodium.h>
#include <string>

using namespace signet;

namespace {

constexpr int N = EnScrypt::defaultN;
constexpr int R = EnScrypt::defaultR;
constexpr int P = EnScrypt::defaultP;
const QByteArray password("correct horse battery staple");
const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");

// Resident memory in KiB from /proc/self/status ("VmRSS" now, "VmHWM" the peak).
double statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stod(line.substr(field.size() + 1));
        }
    }
    return 0;
}

// Peak memory of one benchmark: the kernel's high-water mark is reset at its start.
class PeakMemory {
public:
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        baseline_ = statusKiB("VmRSS");
    }
    [[nodiscard]] double growthMiB() const { return (statusKiB("VmHWM") - baseline_) / 1024.0; }

private:
    double baseline_ = 0;
};

// "per iteration" is time over scrypt iterations, so the fastest of the repetitions ("_min") is the
// figure to read; iterations per second is its inverse.
void report(benchmark::State& state, double iterationsPerRun, const PeakMemory& memory) {
    state.counters["per iteration"] =
        benchmark::Counter(iterationsPerRun * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak MiB"] = memory.growthMiB();
}

void SodiumScrypt(benchmark::State& state) {
    const PeakMemory memory;
    unsigned char out[32];
    for (auto _ : state) {
        const int rc = crypto_pwhash_scryptsalsa208sha256_ll(
            reinterpret_cast<const uint8_t*>(password.constData()), static_cast<std::size_t>(password.size()),
            reinterpret_cast<const uint8_t*>(salt.constData()), static_cast<std::size_t>(salt.size()), N, R,
            P, out, sizeof out);
        if (rc != 0) {
            state.SkipWithError("libsodium scrypt failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    report(state, 1, memory);
}

void OpenSSLScrypt(benchmark::State& state) {
    const PeakMemory memory;
    unsigned char out[32];
    for (auto _ : state) {
        if (EVP_PBE_scrypt(password.constData(), static_cast<std::size_t>(password.size()),
                           reinterpret_cast<const unsigned char*>(salt.constData()),
                           static_cast<std::size_t>(salt.size()), N, R, P, 64 * 1024 * 1024, out,
                           sizeof out) != 1) {
            state.SkipWithError("OpenSSL scrypt failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    report(state, 1, memory);
}

// One scrypt call in a working area kept across calls: the cost of one chain link.
void WorkspaceScrypt(benchmark::State& state) {
    const PeakMemory memory;
    ScryptWorkspace workspace;
    unsigned char out[32];
    for (auto _ : state) {
        if (!workspace.derive(password, salt, N, R, P, out, sizeof out)) {
            state.SkipWithError("scrypt failed");
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    report(state, 1, memory);
    state.counters["working area MiB"] = static_cast<double>(workspace.reservedBytes()) / (1024.0 * 1024.0);
}

// The whole counted form as callers run it: a progress node and a notification observer attached.
void EnScryptForIterations(benchmark::State& state) {
    const PeakMemory memory;
    const int iterations = static_cast<int>(state.range(0));
    std::atomic<int> reports = 0;
    const NotificationObservation observation = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(precentProgressIndicatorName), [&reports](const Notification&) { ++reports; });
    for (auto _ : state) {
        const auto parent = TkProgress::create(0);
        auto key = EnScrypt::forIterations(iterations, password, salt, N, R, P, parent);
        if (!key) {
            state.SkipWithError("EnScrypt failed");
            break;
        }
        benchmark::DoNotOptimize(key->data());
    }
    if (reports.load() != iterations * static_cast<int>(state.iterations())) {
        state.SkipWithError("missing progress notifications");
    }
    report(state, iterations, memory);
}

} // namespace

// The host may be shared: each case runs five times and the fastest run is the figure to read.
void configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min",
                         [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(SodiumScrypt)->Apply(configure);
BENCHMARK(OpenSSLScrypt)->Apply(configure);
BENCHMARK(WorkspaceScrypt)->Apply(configure);
BENCHMARK(EnScryptForIterations)->Arg(1)->Arg(16)->Apply(configure);

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
