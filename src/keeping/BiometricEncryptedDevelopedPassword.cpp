/*
 * Creates, opens and serialises a record that keeps the developed password sealed with AES-GCM.
 * create draws 32 random record-key bytes, a salt and an IV. It stretches the record key with
 * EnScrypt for about stretchSeconds and seals the password with the stretched key, using the
 * record's header bytes as additional data. The record key is stored hex-encoded in the biometric
 * store. developedPassword reverses this: it reads the key back, repeats the stretching with the
 * stored iteration count and opens the box. aad() must give the same bytes at both ends, so every
 * header field it covers has to be final before sealing.
 */
#include "keeping/BiometricEncryptedDevelopedPassword.h"

#include "identity/ByteView.h"
#include "identity/Codecs.h"
#include "identity/HexStringError.h"
#include "identity/KeyedDecodingError.h"
#include "identity/ProgressIndicator.h"
#include "identity/SecureBytes.h"
#include "identity/SQRLAESGCM.h"
#include "keeping/ZyBiometricStore.h"
#include "keeping/ZyKeychain.h"
#include "platform/presence/UserPresence.h"
#include "platform/runtime/Logger.h"
#include "shared/LocalizedTexts.h"

#include <limits>
#include <QJsonValue>
#include <sodium.h>

namespace signet {

namespace {

const Logger& log() {
    static const Logger logger("BiometricEncryptedDevelopedPassword");
    return logger;
}

// Each call builds a fresh store for the same service and account, so create and developedPassword
// reach the same item.
ZyBiometricStore keyStore() {
    const QString service = ZyKeychain::bundleIdentifier();
    return ZyBiometricStore(service, QString::fromLatin1(BiometricEncryptedDevelopedPassword::keyAccount),
                            KeychainItemStore(service));
}

// QString holds UTF-16, so the wipe covers size() times sizeof(QChar) bytes; e.g. a 64-character
// hex key is 128 bytes.
void wipe(QString& text) {
    if (!text.isEmpty()) {
        secureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    }
    text.clear();
}

// Writes the low width bytes, least significant first; e.g. 0x1234 with width 2 appends 0x34, then
// 0x12.
void appendLittleEndian(QByteArray& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

QJsonValue required(const QJsonObject& object, const char* key) {
    const QString name = QString::fromLatin1(key);
    if (!object.contains(name)) {
        throw KeyedDecodingError(KeyedDecodingError::Code::KeyNotFound, name);
    }
    return object.value(name);
}

// The bound 9.2e18 lies just inside the int64 range (about 9.22e18), so the cast cannot overflow.
// The negated comparison also refuses NaN, and e.g. 1.5 fails the round trip and is refused.
std::int64_t integer(const QJsonObject& object, const char* key) {
    const QJsonValue value = required(object, key);
    const double number = value.toDouble();
    // Only whole numbers that fit a signed 64-bit integer; the range is checked before the
    // conversion, which is undefined for a number outside it.
    if (!value.isDouble() || !(number >= -9.2e18 && number <= 9.2e18) ||
        number != static_cast<double>(static_cast<std::int64_t>(number))) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, QString::fromLatin1(key));
    }
    return value.toInteger();
}

// Hex types decode through their own fromJson; a missing key throws KeyNotFound, and a present but
// undecodable value throws TypeMismatch.
template <typename Hex> Hex hexValue(const QJsonObject& object, const char* key) {
    std::optional<Hex> value = Hex::fromJson(required(object, key));
    if (!value) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, QString::fromLatin1(key));
    }
    return std::move(*value);
}

} // namespace

std::optional<BiometricEncryptedDevelopedPassword>
BiometricEncryptedDevelopedPassword::create(const ed25519key& developedPassword,
                                            const TkProgress::Ptr& progress, const EnScrypt::Clock& clock) {
    // Without a presence check the key could not be protected; keep nothing then.
    if (!UserPresence::shared()->isAvailable()) {
        log().info(QStringLiteral("User presence unavailable; no biometric record is made"));
        return std::nullopt;
    }
    // These random bytes, not the password, are what the store keeps; the password is sealed only
    // under their stretched form.
    SecureBytes recordKey(32);
    randombytes_buf(recordKey.data(), recordKey.size());

    QByteArray saltBytes(AESGCMAuthTag::byteCount, '\0');
    randombytes_buf(saltBytes.data(), static_cast<std::size_t>(saltBytes.size()));
    BiometricEncryptedDevelopedPassword record;
    record.scryptRandomSalt = AESGCMAuthTag(ByteView(saltBytes));

    QByteArray ivBytes(AESGCMIV::byteCount, '\0');
    randombytes_buf(ivBytes.data(), static_cast<std::size_t>(ivBytes.size()));
    record.aesgcmIV = AESGCMIV(ByteView(ivBytes));

    postProgressIndicator(std::nullopt, Texts::Biometrics());

    std::optional<EnScrypt::TimedKey> stretched =
        EnScrypt::forSeconds(stretchSeconds, recordKey, saltBytes, EnScrypt::defaultN, EnScrypt::defaultR,
                             EnScrypt::defaultP, progress, clock);
    if (!stretched) {
        return std::nullopt;
    }
    record.length = recordLength;
    record.type = recordType;
    record.scryptLogNFactor = EnScrypt::defaultLogN;
    record.scryptIterationCount = stretched->iterations;
    // The tag is not part of aad(), so it can be zero until the seal yields the real one.
    record.verificationTag = AESGCMAuthTag(ByteView(QByteArray(AESGCMAuthTag::byteCount, '\0')));
    // Every field aad() reads (length, type, salt, log N, iteration count) is set above, so the
    // header authenticated here is the one saved.
    const std::optional<QByteArray> aad = record.aad();
    const SecureBytes plain = developedPassword.bytes();
    // A key of unexpected size is refused before sealing, so encryptedKey can hold the cipher
    // text, which AES-GCM makes as long as the plain text.
    if (!aad || plain.size() != static_cast<std::size_t>(ed25519key::byteCount)) {
        return std::nullopt;
    }

    const std::optional<AESGCMSealedBox> sealed =
        aesgcmEncrypt(plain, stretched->key, *aad, ByteView(ivBytes));
    if (!sealed) {
        log().error(QStringLiteral("Unable to Encrypt Password for Keychain"));
        return std::nullopt;
    }
    try {
        record.encryptedKey = ed25519key(ByteView(sealed->cipherText));
        record.verificationTag = AESGCMAuthTag(ByteView(sealed->tag));
    } catch (const HexStringError&) {
        return std::nullopt;
    }
    // A record whose key was not kept could never be opened.
    if (!storeKey(recordKey)) {
        return std::nullopt;
    }
    return record;
}

// The hex copy of the key is wiped whether or not the store succeeded.
bool BiometricEncryptedDevelopedPassword::storeKey(ByteView key) {
    ZyBiometricStore store = keyStore();
    QString text = hexString(key);
    const bool stored = store.store(text);
    wipe(text);
    if (stored) {
        log().error(QStringLiteral("Saved to Keychain"));
    }
    return stored;
}

std::optional<ed25519key> BiometricEncryptedDevelopedPassword::developedPassword() const {
    ZyBiometricStore store = keyStore();
    std::optional<QString> text = store.read();
    if (!text) {
        return std::nullopt;
    }
    // The hex text is decoded, then both the text and the decoded array are wiped, leaving the key
    // only in SecureBytes.
    QByteArray decoded = hexDecodedData(*text);
    wipe(*text);
    const SecureBytes recordKey = SecureBytes::takeFrom(decoded);

    // Checked before the stretching, so a header that does not fit its widths costs no scrypt
    // work.
    const std::optional<QByteArray> aad = this->aad();
    if (!aad) {
        return std::nullopt;
    }
    postProgressIndicator(std::nullopt, Texts::Biometrics());
    // The stretching takes an int count; a larger one could not have been made here.
    if (scryptIterationCount < 1 || scryptIterationCount > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    const SecureBytes salt = scryptRandomSalt.bytes();
    const std::optional<SecureBytes> aesKey =
        EnScrypt::forIterations(static_cast<int>(scryptIterationCount), recordKey, salt, EnScrypt::defaultN,
                                EnScrypt::defaultR, EnScrypt::defaultP);
    if (!aesKey) {
        return std::nullopt;
    }
    // A wrong key or any changed header field makes the tag check fail, and the result is nothing.
    const std::optional<SecureBytes> plain =
        aesgcmDecrypt(encryptedKey.bytes(), *aesKey, *aad, aesgcmIV.bytes(), verificationTag.bytes());
    if (!plain) {
        return std::nullopt;
    }
    try {
        return ed25519key(plain->view());
    } catch (const HexStringError&) {
        return std::nullopt;
    }
}

// Packs the header little-endian as 2 bytes of length, 4 of type, the salt bytes, 1 byte of log N
// and 4 of iteration count; e.g. length 77 becomes 0x4D 0x00.
std::optional<QByteArray> BiometricEncryptedDevelopedPassword::aad() const {
    constexpr std::int64_t u8 = 0xFF;
    constexpr std::int64_t u16 = 0xFFFF;
    constexpr std::int64_t u32 = 0xFFFFFFFF;
    // Each field is checked against its width first, so a value from JSON that is too large gives
    // no header at all rather than a truncated one.
    if (length < 0 || length > u16 || type < 0 || type > u32 || scryptLogNFactor < 0 ||
        scryptLogNFactor > u8 || scryptIterationCount < 0 || scryptIterationCount > u32) {
        return std::nullopt;
    }
    QByteArray out;
    appendLittleEndian(out, static_cast<std::uint64_t>(length), 2);
    appendLittleEndian(out, static_cast<std::uint64_t>(type), 4);
    out.append(scryptRandomSalt.bytes().toUnsecuredByteArray());
    appendLittleEndian(out, static_cast<std::uint64_t>(scryptLogNFactor), 1);
    appendLittleEndian(out, static_cast<std::uint64_t>(scryptIterationCount), 4);
    return out;
}

// Integers are written as qint64 and the hex fields through their own toJson, the form fromJson
// reads back.
QJsonObject BiometricEncryptedDevelopedPassword::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("length"), static_cast<qint64>(length));
    object.insert(QStringLiteral("type"), static_cast<qint64>(type));
    object.insert(QStringLiteral("aesgcmIV"), aesgcmIV.toJson());
    object.insert(QStringLiteral("scryptRandomSalt"), scryptRandomSalt.toJson());
    object.insert(QStringLiteral("scryptLogNFactor"), static_cast<qint64>(scryptLogNFactor));
    object.insert(QStringLiteral("scryptIterationCount"), static_cast<qint64>(scryptIterationCount));
    object.insert(QStringLiteral("encryptedKey"), encryptedKey.toJson());
    object.insert(QStringLiteral("verificationTag"), verificationTag.toJson());
    return object;
}

// Fields are read in a fixed order; the first missing or mistyped key throws, and no partial
// record is returned.
BiometricEncryptedDevelopedPassword BiometricEncryptedDevelopedPassword::fromJson(const QJsonObject& object) {
    BiometricEncryptedDevelopedPassword record;
    record.length = integer(object, "length");
    record.type = integer(object, "type");
    record.aesgcmIV = hexValue<AESGCMIV>(object, "aesgcmIV");
    record.scryptRandomSalt = hexValue<AESGCMAuthTag>(object, "scryptRandomSalt");
    record.scryptLogNFactor = integer(object, "scryptLogNFactor");
    record.scryptIterationCount = integer(object, "scryptIterationCount");
    record.encryptedKey = hexValue<ed25519key>(object, "encryptedKey");
    record.verificationTag = hexValue<AESGCMAuthTag>(object, "verificationTag");
    return record;
}

} // namespace signet
