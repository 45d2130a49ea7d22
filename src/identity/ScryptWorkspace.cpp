#include "identity/ScryptWorkspace.h"

#include "identity/SecureBytes.h"
#include "identity/Sodium_p.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sodium.h>
#include <sys/mman.h>
#include <utility>

#if defined(__x86_64__) || defined(__SSE2__)
#define SIGNET_SCRYPT_SSE2 1
#include <emmintrin.h>
#endif
#if defined(SIGNET_SCRYPT_SSE2) && defined(__GNUC__) && !defined(__clang__)
#define SIGNET_SCRYPT_AVX512 1
#include <immintrin.h>
#endif

namespace signet {

#ifdef SIGNET_SCRYPT_SSE2
namespace sse2 {
#define SCRYPT_ROTL(x, n) _mm_or_si128(_mm_slli_epi32((x), (n)), _mm_srli_epi32((x), 32 - (n)))
#include "identity/ScryptKernel_p.h"
#undef SCRYPT_ROTL
} // namespace sse2
#endif

#ifdef SIGNET_SCRYPT_AVX512
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl")
namespace avx512 {
#define SCRYPT_ROTL(x, n) _mm_rol_epi32((x), (n))
#include "identity/ScryptKernel_p.h"
#undef SCRYPT_ROTL
} // namespace avx512
#pragma GCC pop_options
#endif

namespace {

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

using SMixFunction = void (*)(std::uint8_t*, std::size_t, std::uint32_t, std::uint8_t*, std::uint8_t*,
                              std::uint8_t*);

#ifdef SIGNET_SCRYPT_SSE2
SMixFunction chooseSMix() {
#ifdef SIGNET_SCRYPT_AVX512
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
        return &avx512::sMix;
    }
#endif
    return &sse2::sMix;
}
#endif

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

#ifdef SIGNET_SCRYPT_SSE2
    if (!reserve(vBytes, 2 * blockBytes)) {
        return fail();
    }
    static const SMixFunction sMix = chooseSMix();
    SecureBytes B(blockBytes * p);
    pbkdf2Sha256Once(password, salt, B.data(), B.size());
    std::uint8_t* V = area_;
    std::uint8_t* X = scratch_;
    std::uint8_t* Y = scratch_ + blockBytes;
    for (std::uint32_t i = 0; i < p; ++i) {
        sMix(B.data() + i * blockBytes, r, static_cast<std::uint32_t>(N), V, X, Y);
    }
    pbkdf2Sha256Once(password, B, out, outLength);
    sodium_memzero(X, 2 * blockBytes);
    return true;
#else
    (void)vBytes;
    if (crypto_pwhash_scryptsalsa208sha256_ll(password.data(), password.size(), salt.data(), salt.size(), N,
                                              r, p, out, outLength) != 0) {
        return fail();
    }
    return true;
#endif
}

} // namespace signet
