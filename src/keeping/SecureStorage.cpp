/*
 * Derives identity keys on demand from the held developed password. identityKeys decrypts the
 * default identity's type-1 block to two keys' worth of bytes, IMK then ILK, and identityMasterKey
 * and identityLockKey each take one half. previousIdentityUnlockKey decrypts the type-3 block with
 * the IMK's secret key and picks the nth key, and previousIdentityMasterKey hashes that key with
 * EnHash. Each call reads the default identity from the shared Client again, so every key costs a
 * fresh decryption.
 */
#include "keeping/SecureStorage.h"

#include "identity/Digests.h"
#include "keeping/Client.h"
#include "shared/LogCategories.h"

namespace signet {

namespace {

constexpr std::size_t keySize = SQRLKey::keyBytes;
constexpr int previousMasterKeyHashes = 16;

// Gives each error code its name as the runtime_error message. The trailing empty string covers a
// value outside the enum.
const char* codeName(SecureStorage::SecureStoreError::Code code) {
    using Code = SecureStorage::SecureStoreError::Code;
    switch (code) {
    case Code::CannotDeriveIMK:
        return "CannotDeriveIMK";
    case Code::CannotDerivePIMK:
        return "CannotDerivePIMK";
    case Code::CannnotDeriveIDK:
        return "CannnotDeriveIDK";
    case Code::CannotDeriveILK:
        return "CannotDeriveILK";
    case Code::CannotDeriveURSK:
        return "CannotDeriveURSK";
    }
    return "";
}

// IMK followed by ILK, opened from the default identity's password block.
std::optional<SecureBytes> identityKeys(const ed25519key& developedPassword) {
    const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
    if (!identity || !identity->type1Record)
        return std::nullopt;
    const SecureBytes password = developedPassword.bytes();
    if (password.empty())
        return std::nullopt;
    std::optional<SecureBytes> keys = identity->type1Record->decrypt(password);
    // The block must hold exactly two keys. Any other size gives nothing, as a failed decryption
    // does.
    if (!keys || keys->size() != 2 * keySize)
        return std::nullopt;
    return keys;
}

} // namespace

SecureStorage::SecureStoreError::SecureStoreError(Code code)
    : std::runtime_error(codeName(code))
    , code_(code) {}

void SecureStorage::unlockBiometricDevelopedPassword() {
    const auto record = Client::shared().insecureStorage().biometricEncryptedDevelopedPassword();
    if (!record) {
        LogCategory::SecureStorage().error(QStringLiteral("Unable to Unpack Biometric Protected Password)"));
        return;
    }
    // The result is assigned even when it is absent, so a record that fails to open clears a
    // previously held password.
    developedPassword = record->developedPassword();
    LogCategory::SecureStorage().info(QStringLiteral("Unpacked Biometric Protected Password)"));
}

std::optional<SQRLKey> SecureStorage::identityMasterKey() const {
    if (!developedPassword) {
        LogCategory::SecureStorage().notice(QStringLiteral("Unable to get IMK"));
        return std::nullopt;
    }
    const auto keys = identityKeys(*developedPassword);
    if (!keys)
        return std::nullopt;
    // The IMK is the first keySize bytes of the decrypted pair.
    return SQRLKey::init(keys->view().first(keySize));
}

std::optional<SQRLKey> SecureStorage::identityLockKey() const {
    if (!developedPassword) {
        LogCategory::SecureStorage().notice(QStringLiteral("Unable to get ILK"));
        return std::nullopt;
    }
    const auto keys = identityKeys(*developedPassword);
    if (!keys)
        return std::nullopt;
    // The ILK is the second half, starting keySize bytes in.
    return SQRLKey::init(ByteView(keys->data() + keySize, keySize));
}

std::optional<SQRLKey> SecureStorage::previousIdentityUnlockKey(int n) const {
    const auto imk = identityMasterKey();
    if (!imk)
        return std::nullopt;
    const std::optional<S4Identity> identity = Client::shared().insecureStorage().defaultIdentity();
    if (!identity || !identity->type3Record)
        return std::nullopt;
    const auto keys = identity->type3Record->decrypt(imk->secretKey());
    // n counts from 1, and an n below 1 or past the block's key count gives nothing. For example,
    // n = 2 needs at least 2 × keySize bytes and reads the bytes from keySize up to 2 × keySize.
    if (!keys || n < 1 || keys->size() < static_cast<std::size_t>(n) * keySize)
        return std::nullopt;
    return SQRLKey::init(ByteView(keys->data() + static_cast<std::size_t>(n - 1) * keySize, keySize));
}

std::optional<SQRLKey> SecureStorage::previousIdentityMasterKey(int n) const {
    const auto iuk = previousIdentityUnlockKey(n);
    if (!iuk)
        return std::nullopt;
    // A failed hash gives nothing rather than the unhashed key.
    const auto hashed = enHash(iuk->secretKey(), previousMasterKeyHashes);
    if (!hashed)
        return std::nullopt;
    return SQRLKey::init(*hashed);
}

} // namespace signet
