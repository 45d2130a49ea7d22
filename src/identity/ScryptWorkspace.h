#pragma once

#include "identity/ByteView.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace signet {

// scrypt (RFC 7914) over a working area that is kept between calls, so that a chain of
// derivations pays for its memory once. The area is wiped and released on destruction.
// One workspace serves one thread at a time.
class ScryptWorkspace {
public:
    // How the work is done. Every core computes the same function; they differ in speed only, and
    // which one is fastest depends on the processor, so all stay selectable for tests and benchmarks:
    // - portable: C with libsodium's SHA-256, the only core on processors other than x86-64;
    // - the BlockMix in x86-64 assembly, with SHA-256 on the CPU's instructions where there are some:
    //   scalarEnds, scheduled on a Zen 5 core; vectorEnds, the same with the work beside the chain
    //   at a core's ends moved to the SSE2 units; vectorEndsLea, vector ends with fewer operations,
    //   for cores whose four integer units are the limit (Zen 3), where the processor has BMI2;
    // - chosen: the fastest of those this processor runs, measured once per process.
    enum class Core { chosen, portable, scalarEnds, vectorEnds, vectorEndsLea };

    // chosen is resolved here (the first time in a process by about 20 ms of measurement), so
    // that a caller pays for it before any timed work. A core this processor does not run falls back
    // to the portable one.
    explicit ScryptWorkspace(Core core = Core::chosen);
    ~ScryptWorkspace();
    ScryptWorkspace(const ScryptWorkspace&) = delete;
    ScryptWorkspace& operator=(const ScryptWorkspace&) = delete;

    // Writes outLength bytes of scrypt(password, salt, N, r, p). False, with the output wiped,
    // for parameters scrypt refuses (N not a power of two above 1, r or p 0, sizes too large)
    // or when the working memory cannot be had.
    [[nodiscard]] bool derive(ByteView password, ByteView salt, std::uint64_t N, std::uint32_t r,
                              std::uint32_t p, std::uint8_t* out, std::size_t outLength);

    // Bytes of working memory currently held.
    [[nodiscard]] std::size_t reservedBytes() const { return size_ + scratchSize_; }

    // The core this workspace runs; never chosen.
    [[nodiscard]] Core core() const { return core_; }

    // The cores this build runs on this processor, portable first.
    [[nodiscard]] static std::vector<Core> availableCores();
    // What chosen stands for in this process. Safe from any thread; concurrent first callers wait
    // for one measurement.
    [[nodiscard]] static Core chosenCore();
    [[nodiscard]] static const char* coreName(Core core);

private:
    [[nodiscard]] bool reserve(std::size_t vBytes, std::size_t scratchBytes);
    void release();

    Core core_;
    // The N blocks of the mixing table, mapped on their own so they can sit in huge pages.
    std::uint8_t* area_ = nullptr;
    std::size_t size_ = 0;
    std::uint8_t* mapping_ = nullptr;
    std::size_t mappingSize_ = 0;
    // The two blocks being mixed.
    std::uint8_t* scratch_ = nullptr;
    std::size_t scratchSize_ = 0;
};

} // namespace signet
