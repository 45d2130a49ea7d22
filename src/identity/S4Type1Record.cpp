/*
 * Reads, writes and seals the password block (type 1), which holds the identity's master and lock
 * keys encrypted under a key stretched from the password. aad() serializes the plain header
 * fields, and those bytes serve both as the first part of the binary block and as the additional
 * data of every encryption and decryption. create stretches a new password and seals freshly
 * derived keys. decryptInPlace followed by seal encrypts the existing keys again under another
 * developed password.
 */
#include "identity/S4Type1Record.h"

#include "identity/Digests.h"
#include "identity/KeyedRecord_p.h"
#include "identity/ProgressIndicator.h"
#include "identity/S4Block_p.h"
#include "identity/Sodium_p.h"
#include "identity/SQRLAESGCM.h"
#include "identity/SQRLKey.h"
#include "platform/runtime/Resolver.h"
#include "shared/LocalizedTexts.h"
#include "shared/LogCategories.h"

#include <array>
#include <cstring>
#include <limits>
#include <sodium.h>

namespace signet {

namespace {

// Looks up the optional global cache on each call; when none is registered or it is unset, nothing
// is cached.
void cacheDevelopedPassword(const SecureBytes& developedPassword, const TkProgress::Ptr& progress) {
    const auto cache = Resolver::optionalGlobal<S4Type1Record::DevelopedPasswordCache>();
    if (cache && *cache) {
        (*cache)(developedPassword, progress);
    }
}

} // namespace

// Offsets: length 0, type 2, part length 4, IV 6, salt 18, log N 34, iteration count 35, option
// flags 39, hint length 41, verify time 42, idle timeout 43, then the encrypted master key at 45,
// the encrypted lock key at 77 and the tag at 109. checkFixedHeader has already fixed the size, so
// every read below is in bounds.
S4Type1Record::S4Type1Record(const QByteArray& data) {
    s4::checkFixedHeader<ImportError>(data, binarySize, blockType);
    // The part-length field must equal aadSize, the size of the plain part that aad() rebuilds.
    if (s4::readU16(data, 4) != aadSize) {
        throw ImportError(ImportError::Code::RecordPartLengthInvalid);
    }
    aesgcmIV = AESGCMIV(s4::slice(data, 6, AESGCMIV::byteCount));
    scryptRandomSalt = AESGCMAuthTag(s4::slice(data, 18, AESGCMAuthTag::byteCount));
    scryptLogNFactor_ = s4::readU8(data, 34);
    scryptIterationCount = s4::readU32(data, 35);
    optionFlags = s4::readU16(data, 39);
    hintLength = s4::readU8(data, 41);
    passwordVerifyTime = s4::readU8(data, 42);
    idleTimeout_ = s4::readU16(data, 43);
    encryptedIdentityMasterKey = ed25519key(s4::slice(data, 45, ed25519key::byteCount));
    encryptedIdentityLockKey = ed25519key(s4::slice(data, 77, ed25519key::byteCount));
    verificationTag = AESGCMAuthTag(s4::slice(data, 109, AESGCMAuthTag::byteCount));
}

// Rebuilds the plain part in block order from the fields. appendLittleEndian refuses a value
// outside its width, for example a log N of 300 in one byte, and appendExactly refuses a hex field
// of the wrong size; either one gives nothing. Because these bytes are the additional data of each
// sealing, decryption fails if any of the fields changes after sealing.
std::optional<QByteArray> S4Type1Record::aad() const {
    QByteArray out;
    out.reserve(aadSize);
    const bool complete =
        s4::appendLittleEndian(out, length, 2) && s4::appendLittleEndian(out, type, 2) &&
        s4::appendLittleEndian(out, partLength, 2) &&
        s4::appendExactly(out, aesgcmIV.bytes().toUnsecuredByteArray(), AESGCMIV::byteCount) &&
        s4::appendExactly(out, scryptRandomSalt.bytes().toUnsecuredByteArray(), AESGCMAuthTag::byteCount) &&
        s4::appendLittleEndian(out, scryptLogNFactor_, 1) &&
        s4::appendLittleEndian(out, scryptIterationCount, 4) && s4::appendLittleEndian(out, optionFlags, 2) &&
        s4::appendLittleEndian(out, hintLength, 1) && s4::appendLittleEndian(out, passwordVerifyTime, 1) &&
        s4::appendLittleEndian(out, idleTimeout_, 2);
    if (!complete) {
        return std::nullopt;
    }
    return out;
}

// The two key fields back to back, master key first. An empty field adds no bytes, so the size
// then falls short of keyBytesSize, which exportBinary and create check.
SecureBytes S4Type1Record::keyBytes() const {
    const SecureBytes master = encryptedIdentityMasterKey.bytes();
    const SecureBytes lock = encryptedIdentityLockKey.bytes();
    SecureBytes keys(master.size() + lock.size());
    if (!master.empty()) {
        std::memcpy(keys.data(), master.data(), master.size());
    }
    if (!lock.empty()) {
        std::memcpy(keys.data() + master.size(), lock.data(), lock.size());
    }
    return keys;
}

std::optional<QByteArray> S4Type1Record::exportBinary() const {
    auto out = aad();
    const SecureBytes keys = keyBytes();
    if (!out || keys.size() != keyBytesSize) {
        return std::nullopt;
    }
    // Outside a password change the key fields hold cipher text, which may leave the secure buffer.
    out->append(keys.toUnsecuredByteArray());
    if (!s4::appendExactly(*out, verificationTag.bytes().toUnsecuredByteArray(), AESGCMAuthTag::byteCount)) {
        return std::nullopt;
    }
    return out;
}

// Splits keys at one key's size: the first part becomes the master key and the rest the lock key.
// A HexStringError from any constructor gives false, and fields assigned before the throw keep
// their new values.
bool S4Type1Record::storeKeys(ByteView keys, ByteView iv, ByteView tag) {
    try {
        encryptedIdentityMasterKey = ed25519key(keys.first(ed25519key::byteCount));
        const ByteView rest =
            keys.size() > ed25519key::byteCount
                ? ByteView(keys.data() + ed25519key::byteCount, keys.size() - ed25519key::byteCount)
                : ByteView();
        encryptedIdentityLockKey = ed25519key(rest);
        verificationTag = AESGCMAuthTag(tag);
        aesgcmIV = AESGCMIV(iv);
    } catch (const HexStringError&) {
        return false;
    }
    return true;
}

// The additional data is rebuilt from the current fields. The result is the plain master and lock
// keys, or nothing when the developed password or the data do not match.
std::optional<SecureBytes> S4Type1Record::decrypt(ByteView developedPassword) const {
    const auto additional = aad();
    if (!additional) {
        return std::nullopt;
    }
    return aesgcmDecrypt(keyBytes(), developedPassword, *additional, aesgcmIV.bytes(),
                         verificationTag.bytes());
}

// Puts the plain keys into the key fields and keeps the IV and tag, so that seal can then encrypt
// them under a new developed password. If decrypt fails, the record is left untouched.
bool S4Type1Record::decryptInPlace(ByteView developedPassword) {
    const auto plain = decrypt(developedPassword);
    if (!plain) {
        return false;
    }
    const SecureBytes iv = aesgcmIV.bytes();
    const SecureBytes tag = verificationTag.bytes();
    return storeKeys(*plain, iv, tag);
}

// Encrypts whatever the key fields hold, so it expects plain keys. A false before encryption
// (sodium not ready, or the IV refused) leaves every field as it was.
bool S4Type1Record::seal(ByteView developedPassword) {
    if (!sodiumReady()) {
        return false;
    }
    std::array<std::uint8_t, AESGCMIV::byteCount> iv{};
    randombytes_buf(iv.data(), iv.size());
    const ByteView ivView(iv.data(), iv.size());
    try {
        aesgcmIV = AESGCMIV(ivView);
    } catch (const HexStringError&) {
        return false;
    }
    // The new IV is in place first, so the additional data of the new sealing carries it.
    const auto additional = aad();
    const SecureBytes plain = keyBytes();
    std::optional<AESGCMSealedBox> sealed;
    if (additional) {
        sealed = aesgcmEncrypt(plain, developedPassword, *additional, ivView);
    }
    // If any step fails after the IV has changed, both key fields are cleared, so that no plain
    // key stays in the record.
    if (!sealed || !storeKeys(ByteView(sealed->cipherText), ivView, ByteView(sealed->tag))) {
        encryptedIdentityMasterKey = ed25519key();
        encryptedIdentityLockKey = ed25519key();
        return false;
    }
    return true;
}

std::optional<S4Type1Record> S4Type1Record::create(ByteView identityUnlockKey, const QString& password,
                                                   bool cacheDevelopedPassword_,
                                                   const TkProgress::Ptr& progress,
                                                   const EnScrypt::Clock& clock) {
    // sodiumReady must hold, since random bytes are drawn below.
    if (identityUnlockKey.size() != SQRLKey::keyBytes || !sodiumReady()) {
        return std::nullopt;
    }
    // The lock key is the public key of the unlock key and the master key is enHash of it; each
    // must be exactly one ed25519 key long to fill its field.
    const auto lockKey = SQRLKey::makePublic(identityUnlockKey);
    const auto masterKey = enHash(identityUnlockKey, 16);
    if (!lockKey || !masterKey || masterKey->size() != ed25519key::byteCount ||
        lockKey->size() != static_cast<qsizetype>(ed25519key::byteCount)) {
        return std::nullopt;
    }
    // The plain keys stay in a wiping buffer; the record's key fields only ever get cipher text.
    SecureBytes plainKeys(keyBytesSize);
    // Master key first, then lock key, the same order keyBytes and storeKeys use.
    std::memcpy(plainKeys.data(), masterKey->data(), ed25519key::byteCount);
    std::memcpy(plainKeys.data() + ed25519key::byteCount, lockKey->constData(), ed25519key::byteCount);

    // A fresh salt for every block, so no two blocks share their stretching.
    std::array<std::uint8_t, AESGCMAuthTag::byteCount> salt{};
    randombytes_buf(salt.data(), salt.size());
    S4Type1Record record(EnScrypt::defaultLogN, defaultIdleTimeout);
    record.scryptRandomSalt = AESGCMAuthTag(ByteView(salt.data(), salt.size()));

    postProgressIndicator(std::nullopt, Texts::ExpandingPassword());
    const SecureBytes passwordBytes = SecureBytes::fromUtf8(password);
    // Time-bounded stretching on the given clock, so the iteration count it reaches depends on the
    // machine.
    auto stretched =
        EnScrypt::forSeconds(stretchSeconds, passwordBytes, ByteView(salt.data(), salt.size()),
                             EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP, progress, clock);
    if (!stretched) {
        return std::nullopt;
    }
    // The count actually reached is stored in the block, because it cannot be worked out again
    // from the time.
    record.scryptIterationCount = stretched->iterations;

    std::array<std::uint8_t, AESGCMIV::byteCount> iv{};
    randombytes_buf(iv.data(), iv.size());
    const ByteView ivView(iv.data(), iv.size());
    try {
        record.aesgcmIV = AESGCMIV(ivView);
    } catch (const HexStringError&) {
        return std::nullopt;
    }
    // These fields must be set before aad() below serializes them; setting them later would make
    // the stored header differ from what was sealed.
    record.length = binarySize;
    record.type = blockType;
    record.partLength = aadSize;
    record.optionFlags = defaultOptionFlags;
    record.hintLength = defaultHintLength;
    record.passwordVerifyTime = defaultPasswordVerifyTime;

    const auto additional = record.aad();
    std::optional<AESGCMSealedBox> sealed;
    if (additional) {
        sealed = aesgcmEncrypt(plainKeys, stretched->key, *additional, ivView);
    }
    if (!sealed) {
        LogCategory::S4Type1().error(QStringLiteral("Unable to Encrypt Identity"));
        return std::nullopt;
    }
    if (!record.storeKeys(ByteView(sealed->cipherText), ivView, ByteView(sealed->tag))) {
        return std::nullopt;
    }
    // The cache is fed only after the block has been sealed and stored, so a failed create caches
    // nothing.
    if (cacheDevelopedPassword_) {
        cacheDevelopedPassword(stretched->key, progress);
    }
    return record;
}

// Every field is written, integers as qint64 JSON numbers, and fromJson requires every key.
QJsonObject S4Type1Record::toJson() const {
    return QJsonObject{
        {QStringLiteral("length"), static_cast<qint64>(length)},
        {QStringLiteral("type"), static_cast<qint64>(type)},
        {QStringLiteral("partLength"), static_cast<qint64>(partLength)},
        {QStringLiteral("aesgcmIV"), aesgcmIV.toJson()},
        {QStringLiteral("scryptRandomSalt"), scryptRandomSalt.toJson()},
        {QStringLiteral("scryptLogNFactor"), static_cast<qint64>(scryptLogNFactor_)},
        {QStringLiteral("scryptIterationCount"), static_cast<qint64>(scryptIterationCount)},
        {QStringLiteral("optionFlags"), static_cast<qint64>(optionFlags)},
        {QStringLiteral("hintLength"), static_cast<qint64>(hintLength)},
        {QStringLiteral("passwordVerifyTime"), static_cast<qint64>(passwordVerifyTime)},
        {QStringLiteral("idleTimeout"), static_cast<qint64>(idleTimeout_)},
        {QStringLiteral("encryptedIdentityMasterKey"), encryptedIdentityMasterKey.toJson()},
        {QStringLiteral("encryptedIdentityLockKey"), encryptedIdentityLockKey.toJson()},
        {QStringLiteral("verificationTag"), verificationTag.toJson()},
    };
}

// A missing key throws KeyNotFound; a fraction, a non-number or a hex field that does not decode
// throws TypeMismatch. Log N and idle timeout are set only through the constructor.
S4Type1Record S4Type1Record::fromJson(const QJsonObject& object) {
    S4Type1Record record(keyed::integer(object, QStringLiteral("scryptLogNFactor")),
                         keyed::integer(object, QStringLiteral("idleTimeout")));
    record.length = keyed::integer(object, QStringLiteral("length"));
    record.type = keyed::integer(object, QStringLiteral("type"));
    record.partLength = keyed::integer(object, QStringLiteral("partLength"));
    record.aesgcmIV = keyed::hex<AESGCMIV>(object, QStringLiteral("aesgcmIV"));
    record.scryptRandomSalt = keyed::hex<AESGCMAuthTag>(object, QStringLiteral("scryptRandomSalt"));
    record.scryptIterationCount = keyed::integer(object, QStringLiteral("scryptIterationCount"));
    record.optionFlags = keyed::integer(object, QStringLiteral("optionFlags"));
    record.hintLength = keyed::integer(object, QStringLiteral("hintLength"));
    record.passwordVerifyTime = keyed::integer(object, QStringLiteral("passwordVerifyTime"));
    record.encryptedIdentityMasterKey =
        keyed::hex<ed25519key>(object, QStringLiteral("encryptedIdentityMasterKey"));
    record.encryptedIdentityLockKey =
        keyed::hex<ed25519key>(object, QStringLiteral("encryptedIdentityLockKey"));
    record.verificationTag = keyed::hex<AESGCMAuthTag>(object, QStringLiteral("verificationTag"));
    return record;
}

} // namespace signet
