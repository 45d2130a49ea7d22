/*
 * Stretches a password by running scrypt repeatedly in a chain, each output salting the next, with
 * every output XORed into a 32-byte key. Both entry points first build a ProgressChild and then a
 * Chain, and call Chain::next once per iteration. After each iteration they update the child, post
 * the progress fraction and log it. forIterations stops at a fixed count, forSeconds at a time
 * budget or the iteration cap. The Chain owns the scrypt workspace and the intermediate buffers
 * for one run, so calls share no state.
 */
#include "identity/EnScrypt.h"

#include "identity/ProgressIndicator.h"
#include "identity/ScryptWorkspace.h"

#include "shared/LogCategories.h"
#include "shared/TkProgress.h"

#include <algorithm>
#include <utility>

namespace signet {

namespace {

// The child node that follows one stretching: one more unit of the parent, 100 units of its own.
class ProgressChild {
public:
    explicit ProgressChild(const std::shared_ptr<TkProgress>& parent) {
        if (parent) {
            // The parent's total grows by one unit before the child is made, so the child's 100
            // units stand for that added unit.
            parent->setTotalUnitCount(parent->totalUnitCount() + 1);
            child_ = TkProgress::create(100, parent, 1, 0.01);
        }
    }

    void update(float fraction) {
        if (child_) {
            // The fraction is truncated to whole units: 0.337 gives 33.
            child_->setCompletedUnitCount(static_cast<std::int64_t>(fraction * 100.0f));
        }
    }

    void finish() {
        if (child_) {
            child_->setCompletedUnitCount(100);
        }
    }

    // The child reports its ancestors' cancellation too.
    [[nodiscard]] bool isCancelled() const { return child_ && child_->isCancelled(); }

private:
    std::shared_ptr<TkProgress> child_;
};

bool validCostParameters(int N, int r, int p) {
    // Only positivity is checked here. Any other scrypt limit shows up as a failed derive.
    return N > 0 && r > 0 && p > 0;
}

// One link of the chain: out_k = scrypt(password, previous output or the salt), XORed into the key.
class Chain {
public:
    // The workspace settles its core here, before any iteration is timed.
    Chain(ByteView password, ByteView salt, int N, int r, int p, ScryptWorkspace::Core core)
        : password_(password)
        , salt_(salt)
        , N_(N)
        , r_(r)
        , p_(p)
        , workspace_(core) {}

    [[nodiscard]] bool next() {
        // The first iteration is salted with the caller's salt, each later one with the previous
        // output.
        const ByteView iterationSalt = done_ == 0 ? salt_ : previous_.view();
        if (!workspace_.derive(password_, iterationSalt, static_cast<std::uint64_t>(N_),
                               static_cast<std::uint32_t>(r_), static_cast<std::uint32_t>(p_),
                               current_.data(), current_.size())) {
            return false;
        }
        for (std::size_t i = 0; i < EnScrypt::keyBytes; ++i) {
            key_[i] ^= current_[i];
        }
        // Swapping makes the new output the next salt without a copy, and the next derive
        // overwrites current_.
        std::swap(previous_, current_);
        ++done_;
        return true;
    }

    [[nodiscard]] int done() const { return done_; }
    [[nodiscard]] SecureBytes takeKey() { return std::move(key_); }

private:
    ByteView password_;
    ByteView salt_;
    int N_;
    int r_;
    int p_;
    int done_ = 0;
    ScryptWorkspace workspace_;
    SecureBytes key_{EnScrypt::keyBytes};
    SecureBytes previous_{EnScrypt::keyBytes};
    SecureBytes current_{EnScrypt::keyBytes};
};

} // namespace

std::optional<SecureBytes> EnScrypt::forIterations(int iterations, ByteView password, ByteView salt, int N,
                                                   int r, int p, const std::shared_ptr<TkProgress>& progress,
                                                   ScryptWorkspace::Core core) {
    ProgressChild child(progress);
    // The child is made before this check, so a refused call has already added a unit to the
    // parent.
    if (iterations < 1 || iterations > maximumIterations || !validCostParameters(N, r, p)) {
        return std::nullopt;
    }
    // Every exit wipes the chain's key and outputs and the scrypt working area.
    Chain chain(password, salt, N, r, p, core);
    for (int k = 1; k <= iterations; ++k) {
        // Cancellation is checked only before each iteration, so a cancel during the last one does
        // not stop the key from being returned.
        if (child.isCancelled() || !chain.next()) {
            return std::nullopt;
        }
        // Fraction done after k of the iterations: 3 of 4 gives 0.75.
        const float fraction = static_cast<float>(k) / static_cast<float>(iterations);
        child.update(fraction);
        postProgressIndicator(fraction, std::nullopt);
        LogCategory::enScryptIterations().debug([&] {
            return QString::asprintf("IterationCount: %d, PercentComplete: %f", k,
                                     static_cast<double>(fraction));
        });
    }
    child.finish();
    LogCategory::enScryptIterations().info(QString::asprintf("Total scrypt Iterations: %d", iterations));
    return chain.takeKey();
}

std::optional<EnScrypt::TimedKey> EnScrypt::forSeconds(int seconds, ByteView password, ByteView salt, int N,
                                                       int r, int p,
                                                       const std::shared_ptr<TkProgress>& progress,
                                                       const Clock& clock, ScryptWorkspace::Core core) {
    ProgressChild child(progress);
    if (seconds < 1 || !validCostParameters(N, r, p)) {
        return std::nullopt;
    }
    // Without a clock from the caller, the steady clock is used.
    const Clock now = clock ? clock : Clock([] { return std::chrono::steady_clock::now(); });
    const double budget = static_cast<double>(seconds);
    Chain chain(password, salt, N, r, p, core);
    const auto start = now();
    double elapsed = 0.0;
    // A do-while loop, so at least one iteration runs even when the budget is already spent.
    do {
        if (child.isCancelled() || !chain.next()) {
            return std::nullopt;
        }
        elapsed = std::chrono::duration<double>(now() - start).count();
        // Clamped to 1 because the last iteration may end past the budget: 2.4 s of a 2 s budget
        // reports 1.
        const float fraction = std::min(static_cast<float>(elapsed / budget), 1.0f);
        child.update(fraction);
        postProgressIndicator(fraction, std::nullopt);
        LogCategory::enScryptTime().debug([&] {
            return QString::asprintf("IterationCount: %d, PercentComplete: %f", chain.done(),
                                     static_cast<double>(fraction));
        });
    } while (budget > elapsed && chain.done() < maximumIterations);
    child.finish();
    LogCategory::enScryptTime().info(
        QString::asprintf("Total scrypt Iterations: %d in %d seconds", chain.done(), seconds));
    // Returning the count lets forIterations with that count rebuild the same key.
    const int iterations = chain.done();
    return TimedKey{chain.takeKey(), iterations};
}

} // namespace signet
