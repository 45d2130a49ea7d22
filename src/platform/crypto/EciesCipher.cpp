/*
 * Encrypts to a P-256 recipient by generating an ephemeral key, doing ECDH against the recipient's
 * public half, deriving an AES-128 key with the X9.63 KDF over the shared X coordinate and the
 * ephemeral point, and sealing with GCM. decrypt reverses this, using the ephemeral point at the
 * front of the cipher text and the recipient's private key. The ECDH secret and the AES key live
 * in Wiped buffers that are cleared on every exit, and decrypt clears the caller's output on any
 * failure.
 */
#include "platform/crypto/EciesCipher.h"

#include <array>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

namespace signet {

namespace {

const unsigned char kEmpty = 0;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Names the digest for the KDF; values outside the listed cases fall back to SHA256.
const char* digestName(EcDigest digest) {
    switch (digest) {
    case EcDigest::Sha1:
        return "SHA1";
    case EcDigest::Sha224:
        return "SHA224";
    case EcDigest::Sha256:
        return "SHA256";
    case EcDigest::Sha384:
        return "SHA384";
    case EcDigest::Sha512:
        return "SHA512";
    }
    return "SHA256";
}

using AesKey = std::array<std::uint8_t, EciesCipher::kKeySize>;

// Wipes a fixed-size scratch buffer on every path out of scope.
template <typename Array> struct Wiped {
    Array bytes{};
    ~Wiped() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Fills the 16-byte key from the 32-byte ECDH secret, using the 65-byte ephemeral point as shared
// info, so encrypt and decrypt must pass the same point bytes to agree.
bool deriveKey(AesKey& key, std::span<const std::uint8_t, kP256FieldSize> secret, EcDigest digest,
               QByteArrayView ephemeralPoint) {
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_X963KDF, nullptr);
    if (kdf == nullptr) {
        return false;
    }
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The KDF context holds its own reference to the KDF, so the fetched handle can be released
    // here.
    EVP_KDF_free(kdf);
    if (ctx == nullptr) {
        return false;
    }
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, const_cast<char*>(digestName(digest)), 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(secret.data()),
                                          secret.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(ephemeralPoint.data()),
                                          ephemeralPoint.size()),
        OSSL_PARAM_construct_end(),
    };
    const bool derived = EVP_KDF_derive(ctx, key.data(), key.size(), params) == 1;
    EVP_KDF_CTX_free(ctx);
    return derived;
}

// The cipher and IV length must be set in a first init call before a second call supplies the key
// and IV; holder owns the context on every path.
EVP_CIPHER_CTX* gcmContext(CipherCtx& holder, const AesKey& key, bool encrypting) {
    static const std::array<std::uint8_t, EciesCipher::kIvSize> zeroIv{};
    holder.reset(EVP_CIPHER_CTX_new());
    EVP_CIPHER_CTX* ctx = holder.get();
    if (ctx == nullptr ||
        EVP_CipherInit_ex(ctx, EVP_aes_128_gcm(), nullptr, nullptr, nullptr, encrypting) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(zeroIv.size()), nullptr) != 1 ||
        EVP_CipherInit_ex(ctx, nullptr, nullptr, key.data(), zeroIv.data(), encrypting) != 1) {
        return nullptr;
    }
    return ctx;
}

} // namespace

std::optional<QByteArray> EciesCipher::encrypt(const EcKey& recipient, EcDigest digest,
                                               QByteArrayView plaintext) {
    const auto ephemeral = EcKey::generate();
    if (!ephemeral) {
        return std::nullopt;
    }
    const QByteArray ephemeralPoint = ephemeral->publicPoint();
    Wiped<std::array<std::uint8_t, kP256FieldSize>> secret;
    Wiped<AesKey> key;
    // Passing recipient.publicKey() lets a private recipient key be given as well; only its public
    // half takes part in ECDH.
    if (ephemeralPoint.size() != static_cast<qsizetype>(kP256PublicPointSize) ||
        !ephemeral->sharedSecret(recipient.publicKey(), secret.bytes) ||
        !deriveKey(key.bytes, secret.bytes, digest, ephemeralPoint)) {
        return std::nullopt;
    }

    // Layout is point, cipher text, tag: a 10-byte plaintext gives 65 + 10 + 16 = 91 bytes, with
    // the tag starting at offset 75.
    QByteArray out(static_cast<qsizetype>(kOverhead) + plaintext.size(), Qt::Uninitialized);
    auto* cursor = reinterpret_cast<unsigned char*>(out.data());
    std::copy(ephemeralPoint.begin(), ephemeralPoint.end(), cursor);
    cursor += kP256PublicPointSize;

    CipherCtx holder;
    EVP_CIPHER_CTX* ctx = gcmContext(holder, key.bytes, true);
    int written = 0;
    int finalWritten = 0;
    // OpenSSL needs a non-null input pointer even when there is nothing to encrypt.
    const auto* in = plaintext.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(plaintext.data());
    // GCM is a stream mode, so the bytes written must total the plaintext size; the tag is then
    // read into the last 16 bytes.
    if (ctx == nullptr ||
        EVP_EncryptUpdate(ctx, cursor, &written, in, static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx, cursor + written, &finalWritten) != 1 ||
        written + finalWritten != plaintext.size() ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cursor + plaintext.size()) != 1) {
        return std::nullopt;
    }
    return out;
}

// kOverhead is 65 + 16 = 81, so a cipher size of 81 gives 0 and a cipher size of 80 gives nothing.
std::optional<std::size_t> EciesCipher::plaintextSize(std::size_t cipherSize) {
    if (cipherSize < kOverhead) {
        return std::nullopt;
    }
    return cipherSize - kOverhead;
}

bool EciesCipher::decrypt(std::span<std::uint8_t> plaintext, const EcKey& recipient, EcDigest digest,
                          QByteArrayView ciphertext) {
    const auto expected = plaintextSize(static_cast<std::size_t>(ciphertext.size()));
    // Every failure path goes through fail, so the caller's buffer is wiped whatever went wrong.
    const auto fail = [&plaintext] {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return false;
    };
    // The size match also guarantees that ciphertext holds at least the point and the tag, which
    // the slicing below relies on.
    if (!expected || *expected != plaintext.size() || !recipient.hasPrivate()) {
        return fail();
    }
    const QByteArrayView ephemeralPoint = ciphertext.first(kP256PublicPointSize);
    const auto ephemeral = EcKey::fromPublicPoint(ephemeralPoint);
    Wiped<std::array<std::uint8_t, kP256FieldSize>> secret;
    Wiped<AesKey> key;
    if (!ephemeral || !recipient.sharedSecret(*ephemeral, secret.bytes) ||
        !deriveKey(key.bytes, secret.bytes, digest, ephemeralPoint)) {
        return fail();
    }

    const auto* body = reinterpret_cast<const unsigned char*>(ciphertext.data()) + kP256PublicPointSize;
    std::array<unsigned char, kTagSize> tag{};
    // The tag sits right after the body, at offset 65 + plaintext.size().
    std::copy(body + plaintext.size(), body + plaintext.size() + kTagSize, tag.begin());

    CipherCtx holder;
    EVP_CIPHER_CTX* ctx = gcmContext(holder, key.bytes, false);
    int written = 0;
    int finalWritten = 0;
    std::uint8_t scratch = 0;
    // An empty output span still needs a writable address, so a local byte is used.
    std::uint8_t* out = plaintext.empty() ? &scratch : plaintext.data();
    // The expected tag must be set before the final call, which compares it and fails on any
    // altered byte.
    if (ctx == nullptr ||
        EVP_DecryptUpdate(ctx, out, &written, plaintext.empty() ? &kEmpty : body,
                          static_cast<int>(plaintext.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx, out + written, &finalWritten) != 1 ||
        static_cast<std::size_t>(written + finalWritten) != plaintext.size()) {
        return fail();
    }
    return true;
}

} // namespace signet
