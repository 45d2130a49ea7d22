#pragma once

#include "identity/ByteView.h"
#include "identity/ScryptWorkspace.h"
#include "identity/SecureBytes.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace signet {

class TkProgress;

// Key stretching: scrypt run in a chain, each output salting the next, the outputs XORed.
// Runs on the caller's thread; posts "precentProgressIndicator" with the fraction after every
// iteration. With a progress node, the node's total grows by one unit and a child of 100 units
// standing for that unit follows the iterations; cancelling the node (or an ancestor) stops the
// run before its next iteration, and then nothing is returned. No state is kept between calls.
class EnScrypt {
public:
    // The parameters every caller uses (N is stored with blocks as its base-2 logarithm).
    static inline constexpr int defaultN = 512;
    static inline constexpr int defaultLogN = 9;
    static inline constexpr int defaultR = 256;
    static inline constexpr int defaultP = 1;
    static inline constexpr std::size_t keyBytes = 32;
    // More than any real block holds. The longest budget a block is stretched for is 255 seconds
    // (its verify time is one byte), and one iteration, a chain of 524,288 dependent Salsa20/8
    // cores over 16 MiB, takes milliseconds on any processor, so real counts stay near 100,000.
    // A damaged or hostile count above this is refused rather than worked on for days.
    static inline constexpr int maximumIterations = 1'000'000;

    struct TimedKey {
        SecureBytes key;
        int iterations = 0;
    };

    // A monotonic clock, so that a change of the wall clock cannot end or stretch a budget.
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // The 32-byte key after `iterations` iterations; nothing for a count below 1 or above
    // maximumIterations, when scrypt fails (bad parameters, no working memory) or when the
    // progress node is cancelled. Every scrypt core gives the same key; callers leave the choice
    // to the workspace, tests and benchmarks force one.
    [[nodiscard]] static std::optional<SecureBytes>
    forIterations(int iterations, ByteView password, ByteView salt, int N, int r, int p,
                  const std::shared_ptr<TkProgress>& progress = nullptr,
                  ScryptWorkspace::Core core = ScryptWorkspace::Core::chosen);

    // Runs iterations until `seconds` have passed (the last one is finished and counted; at least
    // one runs), or maximumIterations are made. Nothing for a budget below 1 second, when scrypt
    // fails or when the progress node is cancelled. forIterations with the returned count gives
    // the same key.
    [[nodiscard]] static std::optional<TimedKey>
    forSeconds(int seconds, ByteView password, ByteView salt, int N, int r, int p,
               const std::shared_ptr<TkProgress>& progress = nullptr, const Clock& clock = {},
               ScryptWorkspace::Core core = ScryptWorkspace::Core::chosen);
};

} // namespace signet
