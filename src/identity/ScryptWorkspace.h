#pragma once

#include "identity/ByteView.h"

#include <cstddef>
#include <cstdint>

namespace signet {

// scrypt (RFC 7914) over a working area that is kept between calls, so that a chain of
// derivations pays for its memory once. The area is wiped and released on destruction.
// One workspace serves one thread at a time.
class ScryptWorkspace {
public:
    // How the work is done: the fastest this build has (the BlockMix in assembly on x86-64, SHA-256
    // with the CPU's instructions), or portable C (libsodium's SHA-256), kept selectable so that tests
    // and benchmarks can hold the two side by side.
    enum class Core { fastest, portable };

    explicit ScryptWorkspace(Core core = Core::fastest)
        : core_(core) {}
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
