#include "identity/ScryptWorkspace.h"

#include "identity/SecureBytes.h"
#include "identity/Sodium_p.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sodium.h>
#include <sys/mman.h>
#include <utility>

namespace signet {

namespace {

// The scrypt mixing functions on 32-bit words in host order. Scalar on purpose: the four
// quarter-rounds of each Salsa20 round run side by side on the integer units, which measured
// faster than a vector form whose single chain waits on its own latency.

std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Salsa20/8 core of X, with the feed-forward addition, in place.
// Kept out of line: inlined into BlockMix it runs out of registers.
__attribute__((noinline)) void salsa20_8(std::uint32_t X[16]) {
    std::uint32_t x0 = X[0], x1 = X[1], x2 = X[2], x3 = X[3], x4 = X[4], x5 = X[5], x6 = X[6], x7 = X[7];
    std::uint32_t x8 = X[8], x9 = X[9], x10 = X[10], x11 = X[11], x12 = X[12], x13 = X[13], x14 = X[14],
                  x15 = X[15];
    for (int i = 0; i < 8; i += 2) {
        x4 ^= rotl(x0 + x12, 7);
        x9 ^= rotl(x5 + x1, 7);
        x14 ^= rotl(x10 + x6, 7);
        x3 ^= rotl(x15 + x11, 7);
        x8 ^= rotl(x4 + x0, 9);
        x13 ^= rotl(x9 + x5, 9);
        x2 ^= rotl(x14 + x10, 9);
        x7 ^= rotl(x3 + x15, 9);
        x12 ^= rotl(x8 + x4, 13);
        x1 ^= rotl(x13 + x9, 13);
        x6 ^= rotl(x2 + x14, 13);
        x11 ^= rotl(x7 + x3, 13);
        x0 ^= rotl(x12 + x8, 18);
        x5 ^= rotl(x1 + x13, 18);
        x10 ^= rotl(x6 + x2, 18);
        x15 ^= rotl(x11 + x7, 18);

        x1 ^= rotl(x0 + x3, 7);
        x6 ^= rotl(x5 + x4, 7);
        x11 ^= rotl(x10 + x9, 7);
        x12 ^= rotl(x15 + x14, 7);
        x2 ^= rotl(x1 + x0, 9);
        x7 ^= rotl(x6 + x5, 9);
        x8 ^= rotl(x11 + x10, 9);
        x13 ^= rotl(x12 + x15, 9);
        x3 ^= rotl(x2 + x1, 13);
        x4 ^= rotl(x7 + x6, 13);
        x9 ^= rotl(x8 + x11, 13);
        x14 ^= rotl(x13 + x12, 13);
        x0 ^= rotl(x3 + x2, 18);
        x5 ^= rotl(x4 + x7, 18);
        x10 ^= rotl(x9 + x8, 18);
        x15 ^= rotl(x14 + x13, 18);
    }
    X[0] += x0;
    X[1] += x1;
    X[2] += x2;
    X[3] += x3;
    X[4] += x4;
    X[5] += x5;
    X[6] += x6;
    X[7] += x7;
    X[8] += x8;
    X[9] += x9;
    X[10] += x10;
    X[11] += x11;
    X[12] += x12;
    X[13] += x13;
    X[14] += x14;
    X[15] += x15;
}

// BlockMix of in (2r blocks of 16 words) into out: even results to the first half, odd to the
// second. With a mask, the input is in XOR mask, read on the fly.
template <bool WithMask>
void blockMix(const std::uint32_t* in, const std::uint32_t* mask, std::uint32_t* out, std::size_t r) {
    std::uint32_t X[16];
    const std::size_t last = (2 * r - 1) * 16;
    for (int k = 0; k < 16; ++k) {
        X[k] = in[last + k];
        if constexpr (WithMask) {
            X[k] ^= mask[last + k];
        }
    }
    for (std::size_t i = 0; i < 2 * r; ++i) {
        const std::uint32_t* b = in + i * 16;
        for (int k = 0; k < 16; ++k) {
            if constexpr (WithMask) {
                X[k] ^= b[k] ^ mask[i * 16 + k];
            } else {
                X[k] ^= b[k];
            }
        }
        salsa20_8(X);
        std::memcpy(out + ((i / 2) + (i & 1) * r) * 16, X, sizeof X);
    }
}

// ROMix of one 128r-byte block of B (32r words), in place. V holds N blocks; X and Y one each.
void sMix(std::uint32_t* B, std::size_t r, std::uint32_t N, std::uint32_t* V, std::uint32_t* X,
          std::uint32_t* Y) {
    const std::size_t words = 32 * r;
    // V[0] = B, V[i+1] = BlockMix(V[i]), X = BlockMix(V[N-1]): the chain is written in place.
    std::memcpy(V, B, words * 4);
    for (std::uint32_t i = 0; i + 1 < N; ++i) {
        blockMix<false>(V + i * words, nullptr, V + (i + 1) * words, r);
    }
    blockMix<false>(V + static_cast<std::size_t>(N - 1) * words, nullptr, X, r);
    for (std::uint32_t i = 0; i < N; ++i) {
        const std::uint32_t j = X[(2 * r - 1) * 16] & (N - 1);
        blockMix<true>(X, V + j * words, Y, r);
        std::swap(X, Y);
    }
    std::memcpy(B, X, words * 4);
}

// Swaps the bytes of each word on a big-endian host; nothing to do on a little-endian one.
void toHostOrder(std::uint32_t* words, std::size_t count) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t w = words[i];
            words[i] = (w >> 24) | ((w >> 8) & 0xff00u) | ((w << 8) & 0xff0000u) | (w << 24);
        }
    }
}

// PBKDF2-HMAC-SHA256 with one iteration, as scrypt uses it at both ends.
void pbkdf2Sha256Once(ByteView password, ByteView salt, std::uint8_t* out, std::size_t length) {
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_state state;
    std::uint8_t block[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&keyed, password.data(), password.size());
    for (std::uint32_t index = 1, offset = 0; offset < length; ++index) {
        const std::uint8_t counter[4] = {
            static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
        state = keyed;
        crypto_auth_hmacsha256_update(&state, salt.data(), salt.size());
        crypto_auth_hmacsha256_update(&state, counter, sizeof counter);
        crypto_auth_hmacsha256_final(&state, block);
        const std::size_t take = std::min<std::size_t>(sizeof block, length - offset);
        std::memcpy(out + offset, block, take);
        offset += static_cast<std::uint32_t>(take);
    }
    sodium_memzero(&keyed, sizeof keyed);
    sodium_memzero(&state, sizeof state);
    sodium_memzero(block, sizeof block);
}

} // namespace

ScryptWorkspace::~ScryptWorkspace() {
    release();
}

bool ScryptWorkspace::reserve(std::size_t vBytes, std::size_t scratchBytes) {
    if (vBytes <= size_ && scratchBytes <= scratchSize_) {
        return true;
    }
    release();
    // Faulting in 16 MiB page by page costs more than a whole derivation on some hosts; 2 MiB pages
    // filled in one call make the area cheap to set up and to walk.
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    const std::size_t rounded = (vBytes + hugePage - 1) / hugePage * hugePage;
    if (rounded < vBytes || rounded > std::numeric_limits<std::size_t>::max() - hugePage) {
        return false;
    }
    const std::size_t length = rounded + hugePage;
    void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        return false;
    }
    mapping_ = static_cast<std::uint8_t*>(mapping);
    mappingSize_ = length;
    const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
    area_ = mapping_ + ((hugePage - start % hugePage) % hugePage);
    size_ = vBytes;
#ifdef MADV_DONTDUMP
    // Stretching state must not end up in a core file.
    (void)madvise(mapping_, mappingSize_, MADV_DONTDUMP);
#endif
#ifdef MADV_HUGEPAGE
    (void)madvise(area_, rounded, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    (void)madvise(area_, rounded, MADV_POPULATE_WRITE);
#endif
    scratch_ = static_cast<std::uint8_t*>(std::aligned_alloc(64, (scratchBytes + 63) / 64 * 64));
    if (scratch_ == nullptr) {
        release();
        return false;
    }
    scratchSize_ = scratchBytes;
    return true;
}

void ScryptWorkspace::release() {
    if (mapping_ != nullptr) {
        sodium_memzero(area_, size_);
        munmap(mapping_, mappingSize_);
    }
    if (scratch_ != nullptr) {
        sodium_memzero(scratch_, scratchSize_);
        std::free(scratch_);
    }
    mapping_ = nullptr;
    mappingSize_ = 0;
    area_ = nullptr;
    size_ = 0;
    scratch_ = nullptr;
    scratchSize_ = 0;
}

bool ScryptWorkspace::derive(ByteView password, ByteView salt, std::uint64_t N, std::uint32_t r,
                             std::uint32_t p, std::uint8_t* out, std::size_t outLength) {
    auto fail = [&] {
        secureWipe(out, outLength);
        return false;
    };
    // The same limits as libsodium's scrypt, so both refuse the same parameters.
    constexpr std::size_t sizeMax = std::numeric_limits<std::size_t>::max();
    if (N < 2 || (N & (N - 1)) != 0 || N > std::numeric_limits<std::uint32_t>::max() || r == 0 || p == 0 ||
        static_cast<std::uint64_t>(r) * p >= (std::uint64_t{1} << 30) || r > sizeMax / 128 / p ||
        N > sizeMax / 128 / r || outLength == 0 || outLength > 0x1fffffffe0ULL || !sodiumReady()) {
        return fail();
    }
    const std::size_t blockBytes = 128 * static_cast<std::size_t>(r);
    const std::size_t vBytes = blockBytes * static_cast<std::size_t>(N);
    if (vBytes > sizeMax - 2 * blockBytes) {
        return fail();
    }

    if (!reserve(vBytes, 2 * blockBytes)) {
        return fail();
    }
    // The words of B in host order; scrypt defines them as little-endian.
    SecureBytes B(blockBytes * p);
    pbkdf2Sha256Once(password, salt, B.data(), B.size());
    auto* words = reinterpret_cast<std::uint32_t*>(B.data());
    toHostOrder(words, B.size() / 4);
    auto* V = reinterpret_cast<std::uint32_t*>(area_);
    auto* X = reinterpret_cast<std::uint32_t*>(scratch_);
    auto* Y = X + 32 * static_cast<std::size_t>(r);
    for (std::uint32_t i = 0; i < p; ++i) {
        sMix(words + i * 32 * static_cast<std::size_t>(r), r, static_cast<std::uint32_t>(N), V, X, Y);
    }
    toHostOrder(words, B.size() / 4);
    pbkdf2Sha256Once(password, B, out, outLength);
    sodium_memzero(X, 2 * blockBytes);
    return true;
}

} // namespace signet
