#include "identity/ScryptBlockMix_p.h"

#include <QtGlobal>

#ifdef SIGNET_SCRYPT_ASM
// The BlockMixes of ScryptBlockMix_x86_64.S: the same function as blockMix below, each core scheduled
// for the 14 general registers it may use in its own way (see scripts/gen-blockmix-x86_64).
extern "C" {
void signet_scrypt_blockmix(const std::uint32_t* in, std::uint32_t* out, std::size_t r);
void signet_scrypt_blockmix_xor(const std::uint32_t* in, const std::uint32_t* mask, std::uint32_t* out,
                                std::size_t r);
void signet_scrypt_blockmix_vector(const std::uint32_t* in, std::uint32_t* out, std::size_t r);
void signet_scrypt_blockmix_vector_xor(const std::uint32_t* in, const std::uint32_t* mask, std::uint32_t* out,
                                       std::size_t r);
void signet_scrypt_blockmix_vector_lea(const std::uint32_t* in, std::uint32_t* out, std::size_t r);
void signet_scrypt_blockmix_vector_lea_xor(const std::uint32_t* in, const std::uint32_t* mask,
                                           std::uint32_t* out, std::size_t r);
}
#endif

namespace signet {

namespace {

// The scrypt mixing functions on 32-bit words in host order. Scalar on purpose: the four
// quarter-rounds of each Salsa20 round run side by side on the integer units, which measured
// faster than a vector form whose single chain waits on its own latency.

std::uint32_t rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// One Salsa20 double round: a column round, then a row round, each with its four independent
// quarter-rounds interleaved step by step so they run side by side.
[[gnu::always_inline]] inline void doubleRound(std::uint32_t (&x)[16]) {
    x[4] ^= rotl(x[0] + x[12], 7);
    x[9] ^= rotl(x[5] + x[1], 7);
    x[14] ^= rotl(x[10] + x[6], 7);
    x[3] ^= rotl(x[15] + x[11], 7);
    x[8] ^= rotl(x[4] + x[0], 9);
    x[13] ^= rotl(x[9] + x[5], 9);
    x[2] ^= rotl(x[14] + x[10], 9);
    x[7] ^= rotl(x[3] + x[15], 9);
    x[12] ^= rotl(x[8] + x[4], 13);
    x[1] ^= rotl(x[13] + x[9], 13);
    x[6] ^= rotl(x[2] + x[14], 13);
    x[11] ^= rotl(x[7] + x[3], 13);
    x[0] ^= rotl(x[12] + x[8], 18);
    x[5] ^= rotl(x[1] + x[13], 18);
    x[10] ^= rotl(x[6] + x[2], 18);
    x[15] ^= rotl(x[11] + x[7], 18);

    x[1] ^= rotl(x[0] + x[3], 7);
    x[6] ^= rotl(x[5] + x[4], 7);
    x[11] ^= rotl(x[10] + x[9], 7);
    x[12] ^= rotl(x[15] + x[14], 7);
    x[2] ^= rotl(x[1] + x[0], 9);
    x[7] ^= rotl(x[6] + x[5], 9);
    x[8] ^= rotl(x[11] + x[10], 9);
    x[13] ^= rotl(x[12] + x[15], 9);
    x[3] ^= rotl(x[2] + x[1], 13);
    x[4] ^= rotl(x[7] + x[6], 13);
    x[9] ^= rotl(x[8] + x[11], 13);
    x[14] ^= rotl(x[13] + x[12], 13);
    x[0] ^= rotl(x[3] + x[2], 18);
    x[5] ^= rotl(x[4] + x[7], 18);
    x[10] ^= rotl(x[9] + x[8], 18);
    x[15] ^= rotl(x[14] + x[13], 18);
}

// The Salsa20/8 core is fused in: its 16 words stay in locals (registers) from one core to the next
// instead of being stored and reloaded around a call, which put memory round trips on the dependent
// chain twice per core.
template <bool WithMask>
void blockMix(const std::uint32_t* in, const std::uint32_t* mask, std::uint32_t* out, std::size_t r) {
    const std::size_t last = (2 * r - 1) * 16;
    std::uint32_t x[16];
    for (int k = 0; k < 16; ++k) {
        x[k] = WithMask ? in[last + k] ^ mask[last + k] : in[last + k];
    }
    for (std::size_t i = 0; i < 2 * r; ++i) {
        const std::uint32_t* b = in + i * 16;
        std::uint32_t* o = out + ((i / 2) + (i & 1) * r) * 16;
        // Block and mask words are combined first, so only one XOR sits on the chain.
        std::uint32_t input[16];
        for (int k = 0; k < 16; ++k) {
            x[k] ^= WithMask ? (b[k] ^ mask[i * 16 + k]) : b[k];
            input[k] = x[k];
        }
        for (int round = 0; round < 8; round += 2) {
            doubleRound(x);
        }
        for (int k = 0; k < 16; ++k) {
            x[k] += input[k];
            o[k] = x[k];
        }
    }
}

constexpr ScryptBlockMix portableMix{
    [](const std::uint32_t* in, std::uint32_t* out, std::size_t r) { blockMix<false>(in, nullptr, out, r); },
    [](const std::uint32_t* in, const std::uint32_t* mask, std::uint32_t* out, std::size_t r) {
        blockMix<true>(in, mask, out, r);
    }};

#ifdef SIGNET_SCRYPT_ASM
constexpr ScryptBlockMix scalarEndsMix{signet_scrypt_blockmix, signet_scrypt_blockmix_xor};
constexpr ScryptBlockMix vectorEndsMix{signet_scrypt_blockmix_vector, signet_scrypt_blockmix_vector_xor};
constexpr ScryptBlockMix vectorEndsLeaMix{signet_scrypt_blockmix_vector_lea,
                                          signet_scrypt_blockmix_vector_lea_xor};
#endif

} // namespace

bool scryptCoreRuns(ScryptWorkspace::Core core) {
    using Core = ScryptWorkspace::Core;
    switch (core) {
    case Core::chosen:
        return false;
    case Core::portable:
        return true;
#ifdef SIGNET_SCRYPT_ASM
    case Core::scalarEnds:
    case Core::vectorEnds:
        return true;
    case Core::vectorEndsLea:
        return __builtin_cpu_supports("bmi2");
#else
    case Core::scalarEnds:
    case Core::vectorEnds:
    case Core::vectorEndsLea:
        return false;
#endif
    }
    return false;
}

const ScryptBlockMix& scryptBlockMixOf(ScryptWorkspace::Core core) {
    Q_ASSERT(scryptCoreRuns(core));
#ifdef SIGNET_SCRYPT_ASM
    using Core = ScryptWorkspace::Core;
    if (scryptCoreRuns(core)) {
        switch (core) {
        case Core::scalarEnds:
            return scalarEndsMix;
        case Core::vectorEnds:
            return vectorEndsMix;
        case Core::vectorEndsLea:
            return vectorEndsLeaMix;
        case Core::chosen:
        case Core::portable:
            break;
        }
    }
#endif
    return portableMix;
}

} // namespace signet
