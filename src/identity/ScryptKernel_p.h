// The scrypt mixing functions over 128-bit vectors. Included once per instruction set, inside a
// namespace of its own, with SCRYPT_ROTL(x, n) defined as the 32-bit lane rotation to use; hence
// no include guard.
//
// Each 64-byte block is held with its words in diagonal order (word i at position 5i mod 16),
// so that the column and row rounds of Salsa20 work on whole vectors.

// One Salsa20/8 core on the block held in X0..X3, with the feed-forward addition.
static inline __attribute__((always_inline)) void salsa20_8(__m128i& X0, __m128i& X1, __m128i& X2,
                                                            __m128i& X3) {
    const __m128i Y0 = X0;
    const __m128i Y1 = X1;
    const __m128i Y2 = X2;
    const __m128i Y3 = X3;
    __m128i T;
    for (int i = 0; i < 8; i += 2) {
        T = _mm_add_epi32(X0, X3);
        X1 = _mm_xor_si128(X1, SCRYPT_ROTL(T, 7));
        T = _mm_add_epi32(X1, X0);
        X2 = _mm_xor_si128(X2, SCRYPT_ROTL(T, 9));
        T = _mm_add_epi32(X2, X1);
        X3 = _mm_xor_si128(X3, SCRYPT_ROTL(T, 13));
        T = _mm_add_epi32(X3, X2);
        X0 = _mm_xor_si128(X0, SCRYPT_ROTL(T, 18));

        X1 = _mm_shuffle_epi32(X1, 0x93);
        X2 = _mm_shuffle_epi32(X2, 0x4E);
        X3 = _mm_shuffle_epi32(X3, 0x39);

        T = _mm_add_epi32(X0, X1);
        X3 = _mm_xor_si128(X3, SCRYPT_ROTL(T, 7));
        T = _mm_add_epi32(X3, X0);
        X2 = _mm_xor_si128(X2, SCRYPT_ROTL(T, 9));
        T = _mm_add_epi32(X2, X3);
        X1 = _mm_xor_si128(X1, SCRYPT_ROTL(T, 13));
        T = _mm_add_epi32(X1, X2);
        X0 = _mm_xor_si128(X0, SCRYPT_ROTL(T, 18));

        X1 = _mm_shuffle_epi32(X1, 0x39);
        X2 = _mm_shuffle_epi32(X2, 0x4E);
        X3 = _mm_shuffle_epi32(X3, 0x93);
    }
    X0 = _mm_add_epi32(X0, Y0);
    X1 = _mm_add_epi32(X1, Y1);
    X2 = _mm_add_epi32(X2, Y2);
    X3 = _mm_add_epi32(X3, Y3);
}

// BlockMix of in (2r blocks) into out: even results to the first half, odd to the second.
// With mask, the input is in XOR mask, read on the fly.
template <bool WithMask>
static inline __attribute__((always_inline)) void blockMix(const __m128i* in, const __m128i* mask,
                                                           __m128i* out, std::size_t r) {
    const std::size_t last = (2 * r - 1) * 4;
    __m128i X0 = _mm_load_si128(in + last);
    __m128i X1 = _mm_load_si128(in + last + 1);
    __m128i X2 = _mm_load_si128(in + last + 2);
    __m128i X3 = _mm_load_si128(in + last + 3);
    if constexpr (WithMask) {
        X0 = _mm_xor_si128(X0, _mm_load_si128(mask + last));
        X1 = _mm_xor_si128(X1, _mm_load_si128(mask + last + 1));
        X2 = _mm_xor_si128(X2, _mm_load_si128(mask + last + 2));
        X3 = _mm_xor_si128(X3, _mm_load_si128(mask + last + 3));
    }
    for (std::size_t i = 0; i < 2 * r; ++i) {
        const __m128i* b = in + i * 4;
        __m128i B0 = _mm_load_si128(b);
        __m128i B1 = _mm_load_si128(b + 1);
        __m128i B2 = _mm_load_si128(b + 2);
        __m128i B3 = _mm_load_si128(b + 3);
        if constexpr (WithMask) {
            // Combined off the dependency chain, so X takes a single XOR per vector.
            const __m128i* m = mask + i * 4;
            B0 = _mm_xor_si128(B0, _mm_load_si128(m));
            B1 = _mm_xor_si128(B1, _mm_load_si128(m + 1));
            B2 = _mm_xor_si128(B2, _mm_load_si128(m + 2));
            B3 = _mm_xor_si128(B3, _mm_load_si128(m + 3));
        }
        X0 = _mm_xor_si128(X0, B0);
        X1 = _mm_xor_si128(X1, B1);
        X2 = _mm_xor_si128(X2, B2);
        X3 = _mm_xor_si128(X3, B3);
        salsa20_8(X0, X1, X2, X3);
        __m128i* o = out + ((i / 2) + (i & 1) * r) * 4;
        _mm_store_si128(o, X0);
        _mm_store_si128(o + 1, X1);
        _mm_store_si128(o + 2, X2);
        _mm_store_si128(o + 3, X3);
    }
}

// ROMix of one 128r-byte block of B, in place. V holds N blocks; X and Y one each; all three
// 16-byte aligned.
static void sMix(std::uint8_t* B, std::size_t r, std::uint32_t N, std::uint8_t* V, std::uint8_t* X,
                 std::uint8_t* Y) {
    const std::size_t blockBytes = 128 * r;
    for (std::size_t k = 0; k < 2 * r; ++k) {
        for (std::size_t i = 0; i < 16; ++i) {
            std::memcpy(X + (k * 16 + i) * 4, B + (k * 16 + (i * 5 % 16)) * 4, 4);
        }
    }
    auto vec = [](std::uint8_t* p) {
        return reinterpret_cast<__m128i*>(p);
    };

    // V[0] = X, V[i+1] = BlockMix(V[i]), X = BlockMix(V[N-1]): the chain is written in place.
    std::memcpy(V, X, blockBytes);
    for (std::uint32_t i = 0; i + 1 < N; ++i) {
        blockMix<false>(vec(V + i * blockBytes), nullptr, vec(V + (i + 1) * blockBytes), r);
    }
    blockMix<false>(vec(V + (N - 1) * static_cast<std::size_t>(blockBytes)), nullptr, vec(X), r);

    std::uint8_t* x = X;
    std::uint8_t* y = Y;
    for (std::uint32_t i = 0; i < N; ++i) {
        std::uint32_t j;
        std::memcpy(&j, x + (2 * r - 1) * 64, 4);
        j &= N - 1;
        blockMix<true>(vec(x), vec(V + j * blockBytes), vec(y), r);
        std::swap(x, y);
    }

    for (std::size_t k = 0; k < 2 * r; ++k) {
        for (std::size_t i = 0; i < 16; ++i) {
            std::memcpy(B + (k * 16 + (i * 5 % 16)) * 4, x + (k * 16 + i) * 4, 4);
        }
    }
}
