/*
 * Wraps an OpenSSL EVP_PKEY restricted to P-256 in a shared Handle, built by generating a key,
 * importing an uncompressed public point, or parsing PKCS#8 DER, with each import checked by the
 * library before use. Signing, ECDH and DER export check the hasPrivate flag first and fail on a
 * key without a private half, while verification works on any key. Byte views pass through bytesOf
 * so that empty input still gives OpenSSL a valid pointer, and failures come back as nullopt or
 * false.
 */
#include "platform/crypto/EcKey.h"

#include <cstring>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/x509.h>

namespace signet {

// Owns the EVP_PKEY and frees it on destruction, so any early return after a Handle is made
// releases the key; hasPrivate is set only by generate and fromPrivateDer.
struct EcKey::Handle {
    EVP_PKEY* pkey = nullptr;
    bool hasPrivate = false;
    ~Handle() { EVP_PKEY_free(pkey); }
};

namespace {

constexpr const char* kCurveName = "prime256v1";
const unsigned char kEmpty = 0;

struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// An empty view may carry a null data pointer; using the address of a zero byte keeps the pointer
// argument non-null while the length stays zero.
const unsigned char* bytesOf(QByteArrayView view) {
    return view.isEmpty() ? &kEmpty : reinterpret_cast<const unsigned char*>(view.data());
}

// Maps the digest choice to an OpenSSL digest; an enum value outside the listed cases yields null.
const EVP_MD* messageDigest(EcDigest digest) {
    switch (digest) {
    case EcDigest::Sha1:
        return EVP_sha1();
    case EcDigest::Sha224:
        return EVP_sha224();
    case EcDigest::Sha256:
        return EVP_sha256();
    case EcDigest::Sha384:
        return EVP_sha384();
    case EcDigest::Sha512:
        return EVP_sha512();
    }
    return nullptr;
}

// Accepts only EC keys whose group name reads back as prime256v1; a name that does not fit the
// 64-byte buffer makes the query fail, and the key is rejected.
bool isP256(EVP_PKEY* pkey) {
    if (EVP_PKEY_get_base_id(pkey) != EVP_PKEY_EC) {
        return false;
    }
    char name[64] = {};
    size_t length = 0;
    if (EVP_PKEY_get_utf8_string_param(pkey, OSSL_PKEY_PARAM_GROUP_NAME, name, sizeof name, &length) != 1) {
        return false;
    }
    return std::strcmp(name, kCurveName) == 0;
}

} // namespace

EcKey::EcKey(std::shared_ptr<Handle> handle)
    : d(std::move(handle)) {}

std::optional<EcKey> EcKey::generate() {
    EVP_PKEY* pkey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kCurveName);
    if (pkey == nullptr) {
        return std::nullopt;
    }
    auto handle = std::make_shared<Handle>();
    handle->pkey = pkey;
    handle->hasPrivate = true;
    return EcKey(std::move(handle));
}

std::optional<EcKey> EcKey::fromPublicPoint(QByteArrayView point) {
    // Only the 65-byte uncompressed form is accepted; a 33-byte compressed point or a first byte
    // other than 0x04 is refused before OpenSSL sees it.
    if (point.size() != static_cast<qsizetype>(kP256PublicPointSize) || point[0] != 0x04) {
        return std::nullopt;
    }
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(kCurveName), 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<unsigned char*>(bytesOf(point)),
                                          point.size()),
        OSSL_PARAM_construct_end(),
    };
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* pkey = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
        EVP_PKEY_fromdata(ctx.get(), &pkey, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        return std::nullopt;
    }
    // The Handle takes ownership before the public check, so a point that is not on the curve is
    // freed when the early return drops it.
    auto handle = std::make_shared<Handle>();
    handle->pkey = pkey;
    PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1) {
        return std::nullopt;
    }
    return EcKey(std::move(handle));
}

std::optional<EcKey> EcKey::fromPrivateDer(std::span<const std::uint8_t> der) {
    const unsigned char* cursor = der.data();
    // d2i_AutoPrivateKey advances cursor past the bytes it consumed, and the check below compares
    // it with the end of the input.
    EVP_PKEY* pkey = d2i_AutoPrivateKey(nullptr, &cursor, static_cast<long>(der.size()));
    if (pkey == nullptr) {
        return std::nullopt;
    }
    auto handle = std::make_shared<Handle>();
    handle->pkey = pkey;
    handle->hasPrivate = true;
    // Trailing bytes after the DER structure, or a key of another type or on another curve, reject
    // the input.
    if (cursor != der.data() + der.size() || !isP256(pkey)) {
        return std::nullopt;
    }
    PkeyCtx check(EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr));
    // The pairwise check confirms that the private scalar matches the public point stored with it.
    if (!check || EVP_PKEY_pairwise_check(check.get()) != 1) {
        return std::nullopt;
    }
    return EcKey(std::move(handle));
}

bool EcKey::hasPrivate() const {
    return d->hasPrivate;
}

QByteArray EcKey::publicPoint() const {
    // The buffer is one byte larger than needed. Only a 65-byte result starting with 0x04 is
    // accepted; anything else yields an empty array, which samePublicKey treats as no match.
    unsigned char point[kP256PublicPointSize + 1] = {};
    size_t length = 0;
    if (EVP_PKEY_get_octet_string_param(d->pkey, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point,
                                        &length) != 1 ||
        length != kP256PublicPointSize || point[0] != 0x04) {
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(point), static_cast<qsizetype>(length));
}

// A public-only key is returned as is. A private key is re-imported from its public point, which
// gives a Handle without the private half; if that import fails, the original key is returned.
EcKey EcKey::publicKey() const {
    if (!d->hasPrivate) {
        return *this;
    }
    auto key = fromPublicPoint(publicPoint());
    Q_ASSERT(key);
    return key ? *key : *this;
}

bool EcKey::withPrivateDer(const std::function<void(std::span<const std::uint8_t>)>& use) const {
    if (!d->hasPrivate) {
        return false;
    }
    OSSL_ENCODER_CTX* ctx =
        OSSL_ENCODER_CTX_new_for_pkey(d->pkey, EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo", nullptr);
    if (ctx == nullptr) {
        return false;
    }
    unsigned char* data = nullptr;
    size_t length = 0;
    const bool encoded = OSSL_ENCODER_to_data(ctx, &data, &length) == 1;
    OSSL_ENCODER_CTX_free(ctx);
    if (!encoded || data == nullptr) {
        return false;
    }
    use(std::span<const std::uint8_t>(data, length));
    // The DER bytes are wiped and freed as soon as use returns, so use must not keep the span.
    OPENSSL_clear_free(data, length);
    return true;
}

std::optional<QByteArray> EcKey::signMessage(EcDigest digest, QByteArrayView message) const {
    if (!d->hasPrivate) {
        return std::nullopt;
    }
    MdCtx ctx(EVP_MD_CTX_new());
    unsigned char signature[kP256MaxSignatureSize] = {};
    // length starts as the buffer size and is replaced by the actual DER length, which varies with
    // the leading bits of r and s, up to 72 bytes.
    size_t length = sizeof signature;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, messageDigest(digest), nullptr, d->pkey) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &length, bytesOf(message), message.size()) != 1) {
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(length));
}

bool EcKey::verifyMessage(EcDigest digest, QByteArrayView message, QByteArrayView signature) const {
    MdCtx ctx(EVP_MD_CTX_new());
    // Needs only the public half, so it works on public-only keys; a malformed or mismatching
    // signature yields false.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, messageDigest(digest), nullptr, d->pkey) == 1 &&
           EVP_DigestVerify(ctx.get(), bytesOf(signature), signature.size(), bytesOf(message),
                            message.size()) == 1;
}

std::optional<QByteArray> EcKey::signDigest(QByteArrayView digest) const {
    // The digest is signed as given, with no hashing here; an empty digest is refused.
    if (!d->hasPrivate || digest.isEmpty()) {
        return std::nullopt;
    }
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, d->pkey, nullptr));
    unsigned char signature[kP256MaxSignatureSize] = {};
    size_t length = sizeof signature;
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_sign(ctx.get(), signature, &length, bytesOf(digest), digest.size()) != 1) {
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(signature), static_cast<qsizetype>(length));
}

bool EcKey::verifyDigest(QByteArrayView digest, QByteArrayView signature) const {
    if (digest.isEmpty()) {
        return false;
    }
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, d->pkey, nullptr));
    return ctx && EVP_PKEY_verify_init(ctx.get()) == 1 &&
           EVP_PKEY_verify(ctx.get(), bytesOf(signature), signature.size(), bytesOf(digest), digest.size()) ==
               1;
}

bool EcKey::sharedSecret(const EcKey& peer, std::span<std::uint8_t, kP256FieldSize> out) const {
    if (!d->hasPrivate) {
        return false;
    }
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, d->pkey, nullptr));
    // The derive must produce exactly 32 bytes; on any failure out is wiped so no partial secret
    // is left for the caller.
    size_t length = out.size();
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.d->pkey) != 1 ||
        EVP_PKEY_derive(ctx.get(), out.data(), &length) != 1 || length != out.size()) {
        OPENSSL_cleanse(out.data(), out.size());
        return false;
    }
    return true;
}

bool EcKey::samePublicKey(const EcKey& other) const {
    const QByteArray mine = publicPoint();
    // Checking mine for emptiness keeps two keys whose points both fail to encode from comparing
    // equal.
    return !mine.isEmpty() && mine == other.publicPoint();
}

} // namespace signet
