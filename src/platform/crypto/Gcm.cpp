/*
 * Implements the C-style AES-GCM calls on OpenSSL's EVP cipher interface. gcm_setkey copies the
 * key into the caller's context and marks it keyed. Each encrypt or decrypt call then builds a
 * fresh EVP context through start, which checks the arguments and feeds in the IV length, key, IV
 * and AAD; run then processes the body in one update. Both operations wipe the output on failure,
 * and encryption also wipes the tag.
 */
#include "platform/crypto/Gcm.h"

#include <climits>
#include <cstring>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace signet {

namespace {

// The key length selects the AES variant; any other length is refused, which also limits the copy
// in gcm_setkey to the 32-byte key field.
const EVP_CIPHER* cipherFor(std::uint32_t keyLength) {
    switch (keyLength) {
    case 16:
        return EVP_aes_128_gcm();
    case 24:
        return EVP_aes_192_gcm();
    case 32:
        return EVP_aes_256_gcm();
    default:
        return nullptr;
    }
}

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// OpenSSL takes lengths as int, so larger sizes are refused rather than truncated.
bool fitsInt(std::size_t n) {
    return n <= static_cast<std::size_t>(INT_MAX);
}

// A cipher context keyed from ctx, with the IV and AAD fed in; nothing on any failure.
CipherContext start(const gcm_context* ctx, bool encrypt, const std::uint8_t* iv, std::size_t iv_len,
                    const std::uint8_t* add, std::size_t add_len) {
    // The context must be keyed and the IV non-empty; AAD may be null only when its length is
    // zero.
    if (ctx == nullptr || ctx->keyed == 0 || iv == nullptr || iv_len == 0 || !fitsInt(iv_len) ||
        !fitsInt(add_len) || (add_len > 0 && add == nullptr)) {
        return nullptr;
    }
    const EVP_CIPHER* cipher = cipherFor(ctx->keyLength);
    CipherContext c(EVP_CIPHER_CTX_new());
    if (cipher == nullptr || !c) {
        return nullptr;
    }
    const int enc = encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(c.get(), cipher, nullptr, nullptr, nullptr, enc) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv_len), nullptr) != 1 ||
        EVP_CipherInit_ex(c.get(), nullptr, nullptr, ctx->key, iv, enc) != 1) {
        return nullptr;
    }
    int outLength = 0;
    // AAD is fed with a null output pointer, so GCM authenticates it without producing output.
    if (add_len > 0 && EVP_CipherUpdate(c.get(), nullptr, &outLength, add, static_cast<int>(add_len)) != 1) {
        return nullptr;
    }
    return c;
}

bool run(EVP_CIPHER_CTX* c, const std::uint8_t* input, std::uint8_t* output, std::size_t length) {
    // A zero length succeeds without touching the pointers, so null input and output are allowed
    // for an empty body.
    if (length == 0) {
        return true;
    }
    if (input == nullptr || output == nullptr || !fitsInt(length)) {
        return false;
    }
    int outLength = 0;
    return EVP_CipherUpdate(c, output, &outLength, input, static_cast<int>(length)) == 1 &&
           static_cast<std::size_t>(outLength) == length;
}

// Tags of 4 to 16 bytes are accepted: 12 passes, while 3 or 17 fail.
bool validTagLength(std::size_t tag_len) {
    return tag_len >= 4 && tag_len <= 16;
}

} // namespace

int gcm_initialize() {
    // OpenSSL 3 sets itself up on first use, thread-safely; nothing to prepare here.
    return 0;
}

int gcm_setkey(gcm_context* ctx, const std::uint8_t* key, std::uint32_t keysize) {
    if (ctx == nullptr || key == nullptr || cipherFor(keysize) == nullptr) {
        return -1;
    }
    // keysize has already been limited to 16, 24 or 32, so the copy fits key[32].
    std::memcpy(ctx->key, key, keysize);
    ctx->keyLength = keysize;
    ctx->keyed = 1;
    return 0;
}

int gcm_crypt_and_tag(gcm_context* ctx, int mode, const std::uint8_t* iv, std::size_t iv_len,
                      const std::uint8_t* add, std::size_t add_len, const std::uint8_t* input,
                      std::uint8_t* output, std::size_t length, std::uint8_t* tag, std::size_t tag_len) {
    if (mode != GCM_ENCRYPT || tag == nullptr || !validTagLength(tag_len)) {
        return -1;
    }
    CipherContext c = start(ctx, true, iv, iv_len, add, add_len);
    int finalLength = 0;
    // GCM writes no bytes at the final step, so a null output pointer is passed; the tag can be
    // read only after that step.
    if (!c || !run(c.get(), input, output, length) ||
        EVP_EncryptFinal_ex(c.get(), nullptr, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tag_len), tag) != 1) {
        if (output != nullptr) {
            OPENSSL_cleanse(output, length);
        }
        OPENSSL_cleanse(tag, tag_len);
        return -1;
    }
    return 0;
}

int gcm_auth_decrypt(gcm_context* ctx, const std::uint8_t* iv, std::size_t iv_len, const std::uint8_t* add,
                     std::size_t add_len, const std::uint8_t* input, std::uint8_t* output, std::size_t length,
                     const std::uint8_t* tag, std::size_t tag_len) {
    // Refusing early still wipes output, so output never holds partial data after a failure.
    if (tag == nullptr || !validTagLength(tag_len)) {
        if (output != nullptr) {
            OPENSSL_cleanse(output, length);
        }
        return -1;
    }
    // The tag is set after the body and before the final step, and that final step fails on a
    // mismatch.
    CipherContext c = start(ctx, false, iv, iv_len, add, add_len);
    int finalLength = 0;
    // OpenSSL compares the tag in constant time in the final step.
    const bool ok = c && run(c.get(), input, output, length) &&
                    EVP_CIPHER_CTX_ctrl(c.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag_len),
                                        const_cast<std::uint8_t*>(tag)) == 1 &&
                    EVP_DecryptFinal_ex(c.get(), nullptr, &finalLength) == 1;
    if (!ok) {
        if (output != nullptr) {
            OPENSSL_cleanse(output, length);
        }
        return -1;
    }
    return 0;
}

void gcm_zero_ctx(gcm_context* ctx) {
    if (ctx != nullptr) {
        // Wipes the key and clears keyed, so start refuses the context until it is keyed again.
        OPENSSL_cleanse(ctx, sizeof *ctx);
    }
}

} // namespace signet
