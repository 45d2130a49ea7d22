/*
 * Wraps the GCM library functions in one-shot AES-GCM seal and open calls. Each call uses a stack
 * context through ScopedGcmContext, and setKey hands the key length down as 32 bits. aesgcmEncrypt
 * and aesgcmDecrypt are the entry points the block records call: they run gcm_initialize before
 * each operation, use or draw the IV, keep the tag at 16 bytes and log only the outcome.
 */
#include "identity/SQRLAESGCM.h"

#include "identity/Sodium_p.h"

#include "platform/crypto/Gcm.h"
#include "shared/LogCategories.h"

#include <cstring>
#include <sodium.h>

namespace signet {

namespace {

// Zero-filled on creation, wiped on every way out.
class ScopedGcmContext {
public:
    ScopedGcmContext() { std::memset(&ctx_, 0, sizeof ctx_); }
    ~ScopedGcmContext() { gcm_zero_ctx(&ctx_); }
    // Copying is deleted so that exactly one object wipes a given context.
    ScopedGcmContext(const ScopedGcmContext&) = delete;
    ScopedGcmContext& operator=(const ScopedGcmContext&) = delete;
    gcm_context* get() { return &ctx_; }

private:
    gcm_context ctx_;
};

bool setKey(gcm_context* ctx, ByteView key) {
    // The library takes a uint32 length; a larger size is refused rather than truncated to a short
    // key length.
    if (key.size() > UINT32_MAX) {
        return false;
    }
    return gcm_setkey(ctx, key.data(), static_cast<std::uint32_t>(key.size())) == 0;
}

} // namespace

std::optional<SQRLAESGCM::Sealed> SQRLAESGCM::encrypt(ByteView key, ByteView plainText, ByteView aad,
                                                      ByteView iv, std::size_t tagLength) {
    ScopedGcmContext ctx;
    if (!setKey(ctx.get(), key)) {
        return std::nullopt;
    }
    // Both outputs are preallocated, at the plain-text length and the requested tag length, and
    // the library writes into them in place.
    Sealed sealed{QByteArray(static_cast<qsizetype>(plainText.size()), '\0'),
                  QByteArray(static_cast<qsizetype>(tagLength), '\0')};
    const int rc =
        gcm_crypt_and_tag(ctx.get(), GCM_ENCRYPT, iv.data(), iv.size(), aad.data(), aad.size(),
                          plainText.data(), reinterpret_cast<std::uint8_t*>(sealed.cipherText.data()),
                          plainText.size(), reinterpret_cast<std::uint8_t*>(sealed.tag.data()), tagLength);
    // Any nonzero return discards both buffers, so no partial cipher text escapes.
    if (rc != 0) {
        return std::nullopt;
    }
    return sealed;
}

std::optional<SecureBytes> SQRLAESGCM::decrypt(ByteView key, ByteView cipherText, ByteView aad, ByteView iv,
                                               ByteView tag) {
    // A tag of any other length, for example 12 bytes, is refused before the key is even set.
    if (tag.size() != tagBytes) {
        return std::nullopt;
    }
    ScopedGcmContext ctx;
    if (!setKey(ctx.get(), key)) {
        return std::nullopt;
    }
    SecureBytes plainText(cipherText.size());
    const int rc =
        gcm_auth_decrypt(ctx.get(), iv.data(), iv.size(), aad.data(), aad.size(), cipherText.data(),
                         plainText.data(), cipherText.size(), tag.data(), tag.size());
    if (rc != 0) {
        return std::nullopt;
    }
    return plainText;
}

std::optional<AESGCMSealedBox> aesgcmEncrypt(ByteView plainText, ByteView key, ByteView aad,
                                             std::optional<ByteView> iv) {
    QByteArray usedIV;
    // A caller's IV is used as given, as with the zero IV of types 2 and 3; otherwise
    // crypto_aead_aes256gcm_NPUBBYTES random bytes are drawn, which requires libsodium to be
    // ready.
    if (iv) {
        usedIV = iv->toByteArray();
    } else {
        if (!sodiumReady()) {
            LogCategory::GCMEncrypt().info(Logger::privateValue(QStringLiteral("Encrytion FAIL")));
            return std::nullopt;
        }
        usedIV = QByteArray(crypto_aead_aes256gcm_NPUBBYTES, '\0');
        randombytes_buf(usedIV.data(), static_cast<std::size_t>(usedIV.size()));
    }
    (void)gcm_initialize();
    // The tag length here is fixed at tagBytes, which matches the check in SQRLAESGCM::decrypt, so
    // anything sealed here can be opened there.
    auto sealed = SQRLAESGCM::encrypt(key, plainText, aad, usedIV, SQRLAESGCM::tagBytes);
    if (!sealed) {
        LogCategory::GCMEncrypt().info(Logger::privateValue(QStringLiteral("Encrytion FAIL")));
        return std::nullopt;
    }
    LogCategory::GCMEncrypt().info(Logger::privateValue(QStringLiteral("Encrytion Success")));
    // The IV goes back with the result so that a caller who let it be drawn can store it beside
    // the cipher text.
    return AESGCMSealedBox{std::move(sealed->cipherText), std::move(usedIV), std::move(sealed->tag)};
}

std::optional<SecureBytes> aesgcmDecrypt(ByteView cipherText, ByteView key, ByteView aad, ByteView iv,
                                         ByteView tag) {
    (void)gcm_initialize();
    auto plainText = SQRLAESGCM::decrypt(key, cipherText, aad, iv, tag);
    // Only success or failure is logged, never the key, IV or plain text.
    LogCategory::GCMDecrypt().info(Logger::privateValue(plainText ? QStringLiteral("Decryption Success")
                                                                  : QStringLiteral("Decryption FAIL")));
    return plainText;
}

} // namespace signet
