#include "identity/ScryptBlockMix_p.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace signet {

namespace {

using Core = ScryptWorkspace::Core;

// The stretching's block size, so that the cores are held to EnScrypt's work, on areas that stay in
// the level-2 cache. Each sample is one plain and one masked BlockMix (about 40 microseconds for an
// assembly core); each core's fastest sample counts, which leaves out those another thread, an
// interrupt or a busy sibling thread slowed. Near cores (one per cent apart) need about a hundred
// rounds before the fastest samples settle: some 20 milliseconds in all, once per process.
constexpr std::size_t kR = 256;
constexpr int kRounds = 100;

// Cores within a per cent of the fastest are told apart more by noise than by speed (another
// process's load, a sibling thread); the first of them in this order is taken, so that the choice
// stays put from one run to the next. The order is that of the cores' speed on the processors
// measured so far.
constexpr double kTie = 1.01;
constexpr Core kPreference[] = {Core::vectorEnds, Core::vectorEndsLea, Core::scalarEnds, Core::portable};

double sampleSeconds(const ScryptBlockMix& mix, std::vector<std::uint32_t>& a,
                     const std::vector<std::uint32_t>& mask, std::vector<std::uint32_t>& b) {
    const auto start = std::chrono::steady_clock::now();
    mix.plain(a.data(), b.data(), kR);
    mix.masked(b.data(), mask.data(), a.data(), kR);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

Core measureFastestScryptCore() {
    const std::vector<Core> cores = ScryptWorkspace::availableCores();
    if (cores.size() == 1) {
        return cores.front();
    }
    // Nothing secret is mixed here: the areas hold a fixed pattern.
    std::vector<std::uint32_t> a(32 * kR), mask(32 * kR), b(32 * kR);
    for (std::size_t i = 0; i < a.size(); ++i) {
        a[i] = static_cast<std::uint32_t>(i) * 0x9e3779b9u;
        mask[i] = ~a[i];
    }
    std::vector<double> fastest(cores.size(), std::numeric_limits<double>::infinity());
    // A first round warms the caches and the clock and is not counted; each round starts with
    // another core, so that none always runs first.
    for (int round = -1; round < kRounds; ++round) {
        for (std::size_t k = 0; k < cores.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(round + 1)) % cores.size();
            const double seconds = sampleSeconds(scryptBlockMixOf(cores[i]), a, mask, b);
            if (round >= 0) {
                fastest[i] = std::min(fastest[i], seconds);
            }
        }
    }
    const double best = *std::min_element(fastest.begin(), fastest.end());
    for (const Core preferred : kPreference) {
        const auto at = std::find(cores.begin(), cores.end(), preferred);
        if (at != cores.end() && fastest[static_cast<std::size_t>(at - cores.begin())] <= best * kTie) {
            return preferred;
        }
    }
    return cores.front();
}

} // namespace signet
