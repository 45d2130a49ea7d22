#pragma once

#include "identity/ScryptWorkspace.h"

#include <cstddef>
#include <cstdint>

namespace signet {

// scrypt's BlockMix of one core: `plain` mixes in (2r blocks of 16 words in host order) into out,
// `masked` mixes in XOR mask, read on the fly. Even results go to the first half of out, odd ones
// to the second.
struct ScryptBlockMix {
    void (*plain)(const std::uint32_t* in, std::uint32_t* out, std::size_t r);
    void (*masked)(const std::uint32_t* in, const std::uint32_t* mask, std::uint32_t* out, std::size_t r);
};

// Whether this build has the core and this processor runs it; `chosen` is not a core.
[[nodiscard]] bool scryptCoreRuns(ScryptWorkspace::Core core);

// The BlockMix of a core that runs.
[[nodiscard]] const ScryptBlockMix& scryptBlockMixOf(ScryptWorkspace::Core core);

// The fastest of the cores that run, by a few milliseconds of each on the stretching's block size.
[[nodiscard]] ScryptWorkspace::Core measureFastestScryptCore();

} // namespace signet
