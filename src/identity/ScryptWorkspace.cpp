#include "identity/ScryptWorkspace.h"

#include "identity/ScryptBlockMix_p.h"
#include "identity/SecureBytes.h"
#include "identity/Sodium_p.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <openssl/evp.h>
#include <QtGlobal>
#include <sodium.h>
#include <sys/mman.h>
#include <utility>

namespace signet {

namespace {

// ROMix of one 128r-byte block of B (32r words), in place. V holds N blocks; X and Y one each.
void sMix(const ScryptBlockMix& mix, std::uint32_t* B, std::size_t r, std::uint32_t N, std::uint32_t* V,
          std::uint32_t* X, std::uint32_t* Y) {
    const std::size_t words = 32 * r;
    // V[0] = B, V[i+1] = BlockMix(V[i]), X = BlockMix(V[N-1]): the chain is written in place.
    std::memcpy(V, B, words * 4);
    for (std::uint32_t i = 0; i + 1 < N; ++i) {
        mix.plain(V + i * words, V + (i + 1) * words, r);
    }
    mix.plain(V + static_cast<std::size_t>(N - 1) * words, X, r);
    for (std::uint32_t i = 0; i < N; ++i) {
        const std::uint32_t j = X[(2 * r - 1) * 16] & (N - 1);
        mix.masked(X, V + j * words, Y, r);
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

// An empty view may have no storage; libsodium wants a valid pointer even for zero bytes.
const std::uint8_t* bytesOf(ByteView view) {
    static constexpr std::uint8_t none = 0;
    return view.size() == 0 ? &none : view.data();
}

// PBKDF2-HMAC-SHA256 with one iteration on libsodium's portable SHA-256.
void pbkdf2Sha256OnceSodium(ByteView password, ByteView salt, std::uint8_t* out, std::size_t length) {
    crypto_auth_hmacsha256_state keyed;
    crypto_auth_hmacsha256_state state;
    std::uint8_t block[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&keyed, bytesOf(password), password.size());
    for (std::uint32_t index = 1, offset = 0; offset < length; ++index) {
        const std::uint8_t counter[4] = {
            static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
        state = keyed;
        crypto_auth_hmacsha256_update(&state, bytesOf(salt), salt.size());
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

// PBKDF2-HMAC-SHA256 with one iteration, as scrypt uses it at both ends. OpenSSL's SHA-256 uses the
// CPU's hash instructions where there are some, which makes the 128r-byte ends of scrypt cost about
// half of what libsodium's takes; libsodium's serves the portable core and sizes beyond an int.
[[nodiscard]] bool pbkdf2Sha256Once(bool portable, ByteView password, ByteView salt, std::uint8_t* out,
                                    std::size_t length) {
    constexpr std::size_t intMax = static_cast<std::size_t>(std::numeric_limits<int>::max());
    if (portable || password.size() > intMax || salt.size() > intMax || length > intMax) {
        pbkdf2Sha256OnceSodium(password, salt, out, length);
        return true;
    }
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(bytesOf(password)),
                             static_cast<int>(password.size()), bytesOf(salt), static_cast<int>(salt.size()),
                             1, EVP_sha256(), static_cast<int>(length), out) == 1;
}

} // namespace

ScryptWorkspace::ScryptWorkspace(Core core)
    : core_(core == Core::chosen ? chosenCore() : core) {
    Q_ASSERT(scryptCoreRuns(core_));
    if (!scryptCoreRuns(core_)) {
        core_ = Core::portable;
    }
}

ScryptWorkspace::~ScryptWorkspace() {
    release();
}

std::vector<ScryptWorkspace::Core> ScryptWorkspace::availableCores() {
    std::vector<Core> cores;
    for (const Core core : {Core::portable, Core::scalarEnds, Core::vectorEnds, Core::vectorEndsLea}) {
        if (scryptCoreRuns(core)) {
            cores.push_back(core);
        }
    }
    return cores;
}

ScryptWorkspace::Core ScryptWorkspace::chosenCore() {
    static const Core chosen = measureFastestScryptCore();
    return chosen;
}

const char* ScryptWorkspace::coreName(Core core) {
    switch (core) {
    case Core::chosen:
        return "chosen";
    case Core::portable:
        return "portable C";
    case Core::scalarEnds:
        return "x86-64, scalar ends";
    case Core::vectorEnds:
        return "x86-64, vector ends";
    case Core::vectorEndsLea:
        return "x86-64, vector ends, lea and rorx";
    }
    return "?";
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
    const bool portable = core_ == Core::portable;
    SecureBytes B(blockBytes * p);
    if (!pbkdf2Sha256Once(portable, password, salt, B.data(), B.size())) {
        return fail();
    }
    auto* words = reinterpret_cast<std::uint32_t*>(B.data());
    toHostOrder(words, B.size() / 4);
    auto* V = reinterpret_cast<std::uint32_t*>(area_);
    auto* X = reinterpret_cast<std::uint32_t*>(scratch_);
    auto* Y = X + 32 * static_cast<std::size_t>(r);
    for (std::uint32_t i = 0; i < p; ++i) {
        sMix(scryptBlockMixOf(core_), words + i * 32 * static_cast<std::size_t>(r), r,
             static_cast<std::uint32_t>(N), V, X, Y);
    }
    toHostOrder(words, B.size() / 4);
    if (!pbkdf2Sha256Once(portable, password, B, out, outLength)) {
        sodium_memzero(X, 2 * blockBytes);
        return fail();
    }
    sodium_memzero(X, 2 * blockBytes);
    return true;
}

} // namespace signet
