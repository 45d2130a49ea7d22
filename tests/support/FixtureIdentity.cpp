/*
 * Builds the fixture identity's key material and the S4Identity that stores it, calling libsodium
 * directly so tests compute expected values apart from the code they test. The unlock key and
 * developed password are constant 32-byte fills; the master key is sixteen chained SHA-256 hashes
 * XORed together, and the lock key is the unlock key's X25519 public value. identity() seals the
 * password block under the developed password and, when previous keys exist, encrypts them under
 * the master key with AES-GCM. Any libsodium or sealing failure aborts the process instead of
 * throwing.
 */
#include "support/FixtureIdentity.h"

#include "identity/HexStringValue.h"
#include "identity/S4Type1Record.h"
#include "identity/S4Type3Record.h"
#include "identity/SQRLAESGCM.h"

#include <cstdlib>
#include <sodium.h>

namespace signet::testing {

namespace {

// libsodium takes unsigned char pointers; these view the QByteArray buffer without copying.
const unsigned char* u8(const QByteArray& bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

unsigned char* u8(QByteArray& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// Aborting keeps a broken fixture from reaching an assertion with garbage keys.
void require(bool ok) {
    if (!ok)
        std::abort();
}

// Each round hashes the previous digest, starting from the input, and XORs the digest into the
// result, so the result depends on all sixteen hashes.
QByteArray enHash16(const QByteArray& input) {
    QByteArray out(32, '\0');
    QByteArray h = input;
    for (int i = 0; i < 16; ++i) {
        QByteArray next(32, '\0');
        crypto_hash_sha256(u8(next), u8(h), static_cast<unsigned long long>(h.size()));
        for (int j = 0; j < 32; ++j)
            out[j] = static_cast<char>(out[j] ^ next[j]);
        h = next;
    }
    return out;
}

QByteArray x25519Public(const QByteArray& secret) {
    QByteArray out(32, '\0');
    // The secret must hold at least 32 bytes, since libsodium reads that many.
    require(crypto_scalarmult_base(u8(out), u8(secret)) == 0);
    return out;
}

QByteArray filled(char value) {
    return QByteArray(32, value);
}

} // namespace

// sodium_init() is called before any libsodium use; calling it again is harmless.
FixtureIdentity FixtureIdentity::make(int previousCount) {
    require(sodium_init() >= 0);
    FixtureIdentity f;
    f.identityUnlockKey = filled('\x01');
    f.identityMasterKey = enHash16(f.identityUnlockKey);
    f.identityLockKey = x25519Public(f.identityUnlockKey);
    f.developedPassword = filled('\x42');
    for (int i = 0; i < previousCount; ++i)
        f.previousUnlockKeys.push_back(filled(static_cast<char>(0x11 * (i + 1))));
    return f;
}

QString FixtureIdentity::developedPasswordHex() const {
    return QString::fromLatin1(developedPassword.toHex());
}

QByteArray FixtureIdentity::previousMasterKey(int n) const {
    // n counts from 1; an n outside 1..size makes at() throw std::out_of_range.
    return enHash16(previousUnlockKeys.at(static_cast<std::size_t>(n - 1)));
}

QByteArray FixtureIdentity::previousLockKey(int n) const {
    return x25519Public(previousUnlockKeys.at(static_cast<std::size_t>(n - 1)));
}

QString FixtureIdentity::sitePublicKey(const QByteArray& masterKey, const QString& siteKeyString) {
    const QByteArray message = siteKeyString.toUtf8();
    QByteArray seed(crypto_auth_hmacsha256_BYTES, '\0');
    // The master key is the HMAC key, so it must be 32 bytes long.
    require(crypto_auth_hmacsha256(u8(seed), u8(message), static_cast<unsigned long long>(message.size()),
                                   u8(masterKey)) == 0);
    QByteArray pk(crypto_sign_ed25519_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_ed25519_SECRETKEYBYTES, '\0');
    require(crypto_sign_ed25519_seed_keypair(u8(pk), u8(sk), u8(seed)) == 0);
    // A 32-byte key encodes to 43 characters once padding is dropped.
    return QString::fromLatin1(pk.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::pair<QByteArray, QByteArray> FixtureIdentity::serverUnlockKeys(const QByteArray& lockKey) {
    QByteArray randomLock(32, '\0');
    // The random scalar makes every call return a different pair for the same lock key.
    randombytes_buf(u8(randomLock), 32);
    const QByteArray suk = x25519Public(randomLock);
    QByteArray shared(32, '\0');
    require(crypto_scalarmult(u8(shared), u8(randomLock), u8(lockKey)) == 0);
    QByteArray vuk(crypto_sign_ed25519_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_ed25519_SECRETKEYBYTES, '\0');
    // The Diffie-Hellman result seeds the Ed25519 key pair; its public half is the VUK and the
    // secret half is discarded.
    require(crypto_sign_ed25519_seed_keypair(u8(vuk), u8(sk), u8(shared)) == 0);
    return {suk, vuk};
}

S4Identity FixtureIdentity::identity() const {
    S4Identity identity;
    identity.uuid = S4Identity::newUuid();

    S4Type1Record type1;
    QByteArray salt(16, '\0');
    randombytes_buf(u8(salt), 16);
    type1.scryptRandomSalt = AESGCMAuthTag(ByteView(salt));
    // One iteration keeps the stretching cheap; the salt is random, so each call seals
    // differently.
    type1.scryptIterationCount = 1;
    type1.aesgcmIV = AESGCMIV(ByteView(QByteArray(12, '\0')));
    type1.verificationTag = AESGCMAuthTag(ByteView(QByteArray(16, '\0')));
    type1.encryptedIdentityMasterKey = ed25519key(ByteView(identityMasterKey));
    type1.encryptedIdentityLockKey = ed25519key(ByteView(identityLockKey));
    // The raw keys are set before seal() is called.
    require(type1.seal(ByteView(developedPassword)));
    identity.type1Record = type1;

    if (!previousUnlockKeys.empty()) {
        S4Type3Record type3;
        QByteArray plain;
        for (const QByteArray& key : previousUnlockKeys) {
            plain += key;
            type3.previousIdentites.push_back(ed25519key(ByteView(key)));
        }
        const QByteArray iv(12, '\0');
        type3.aesgcmIV = AESGCMIV(ByteView(iv));
        type3.verificationTag = AESGCMAuthTag(ByteView(QByteArray(16, '\0')));
        // The AAD is taken while the list already holds as many 32-byte entries as the sealed one
        // will.
        const auto aad = type3.aad();
        require(aad.has_value());
        const auto sealed =
            aesgcmEncrypt(ByteView(plain), ByteView(identityMasterKey), ByteView(*aad), ByteView(iv));
        require(sealed.has_value());
        type3.previousIdentites.clear();
        // The AES-GCM ciphertext is as long as the plaintext, so two previous keys give 64 bytes
        // and two entries.
        for (qsizetype i = 0; i < sealed->cipherText.size(); i += 32)
            type3.previousIdentites.push_back(ed25519key(ByteView(sealed->cipherText.mid(i, 32))));
        type3.verificationTag = AESGCMAuthTag(ByteView(sealed->tag));
        identity.type3Record = type3;
    }
    return identity;
}

} // namespace signet::testing
