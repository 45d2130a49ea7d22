/*
 * Reads, writes, creates and opens the rescue-code block. The binary reader and fromJson fill the
 * fields. aad() serialises the 25-byte header, and exportBinary() appends the sealed IUK and tag
 * to it, so both writers refuse the same out-of-range integers. create() stretches the rescue code
 * over a fresh salt and then seals a random IUK under the stretched key, using the AAD built from
 * the finished header fields. decrypt() repeats the stretch for the stored iteration count and
 * opens the key with the same AAD and the fixed zero IV.
 */
#include "identity/S4Type2Record.h"

#include "identity/KeyedRecord_p.h"
#include "identity/ProgressIndicator.h"
#include "identity/S4Block_p.h"
#include "identity/Sodium_p.h"
#include "identity/SQRLAESGCM.h"
#include "shared/LocalizedTexts.h"
#include "shared/LogCategories.h"

#include <array>
#include <sodium.h>

namespace signet {

namespace {

// Type 2 stores no IV, so both create() and decrypt() use these bytes; a value-initialised
// std::array is all zeros.
const std::array<std::uint8_t, SQRLAESGCM::ivBytes> zeroIV{};

} // namespace

S4Type2Record::S4Type2Record(const QByteArray& data) {
    // Offsets follow the 73-byte layout: salt 4..19, log2(N) at 20, iteration count 21..24, sealed
    // IUK 25..56, tag 57..72. length and type are not read back and keep their defaults, which are
    // the values checkFixedHeader is given.
    s4::checkFixedHeader<ImportError>(data, binarySize, blockType);
    scryptRandomSalt = AESGCMAuthTag(s4::slice(data, 4, AESGCMAuthTag::byteCount));
    scryptLogNFactor = s4::readU8(data, 20);
    scryptIterationCount = s4::readU32(data, 21);
    encryptedIdentityUnlockKey = ed25519key(s4::slice(data, 25, ed25519key::byteCount));
    verificationTag = AESGCMAuthTag(s4::slice(data, 57, AESGCMAuthTag::byteCount));
}

// Each integer is written in its binary width, and a value that does not fit (an iteration count
// above 0xFFFFFFFF, say) makes the whole AAD nothing; 2+2+16+1+4 gives the 25 bytes.
std::optional<QByteArray> S4Type2Record::aad() const {
    QByteArray out;
    out.reserve(aadSize);
    if (!s4::appendLittleEndian(out, length, 2) || !s4::appendLittleEndian(out, type, 2) ||
        !s4::appendExactly(out, scryptRandomSalt.bytes().toUnsecuredByteArray(), AESGCMAuthTag::byteCount) ||
        !s4::appendLittleEndian(out, scryptLogNFactor, 1) ||
        !s4::appendLittleEndian(out, scryptIterationCount, 4)) {
        return std::nullopt;
    }
    return out;
}

// Built on aad(), so the exported header is byte for byte the data the tag authenticates; 25 + 32
// + 16 = 73 bytes.
std::optional<QByteArray> S4Type2Record::exportBinary() const {
    auto out = aad();
    if (!out ||
        !s4::appendExactly(*out, encryptedIdentityUnlockKey.bytes().toUnsecuredByteArray(),
                           ed25519key::byteCount) ||
        !s4::appendExactly(*out, verificationTag.bytes().toUnsecuredByteArray(), AESGCMAuthTag::byteCount)) {
        return std::nullopt;
    }
    return out;
}

std::optional<S4Type2Record> S4Type2Record::create(const QString& rescueCode, const TkProgress::Ptr& progress,
                                                   const EnScrypt::Clock& clock) {
    // randombytes_buf below needs libsodium initialised, so creation stops before drawing anything
    // when it is not.
    if (!sodiumReady()) {
        return std::nullopt;
    }
    // Each block draws its own salt: with the fixed zero IV, a salt shared with another block
    // sealed under the same rescue code would repeat the AES-GCM key and IV.
    std::array<std::uint8_t, AESGCMAuthTag::byteCount> salt{};
    randombytes_buf(salt.data(), salt.size());

    postProgressIndicator(std::nullopt, Texts::ExpandingRescueCode());
    const SecureBytes code = SecureBytes::fromUtf8(rescueCode);
    // The stretch runs for stretchSeconds on the given clock and reports how many iterations it
    // did; that count is stored so decrypt() can repeat exactly that many.
    auto stretched =
        EnScrypt::forSeconds(stretchSeconds, code, ByteView(salt.data(), salt.size()), EnScrypt::defaultN,
                             EnScrypt::defaultR, EnScrypt::defaultP, progress, clock);
    if (!stretched) {
        return std::nullopt;
    }

    // The IUK exists only in this local buffer, and the returned record holds it only in sealed
    // form.
    SecureBytes identityUnlockKey(SQRLKey::keyBytes);
    randombytes_buf(identityUnlockKey.data(), identityUnlockKey.size());

    S4Type2Record record;
    record.scryptRandomSalt = AESGCMAuthTag(ByteView(salt.data(), salt.size()));
    record.scryptLogNFactor = EnScrypt::defaultLogN;
    record.scryptIterationCount = stretched->iterations;

    // The AAD is taken only after salt, factor and count are set, because those fields are
    // authenticated; changing them later would make decrypt() fail the tag. A missing AAD gives no
    // seal.
    const auto additional = record.aad();
    const auto sealed = additional ? aesgcmEncrypt(identityUnlockKey, stretched->key, *additional,
                                                   ByteView(zeroIV.data(), zeroIV.size()))
                                   : std::nullopt;
    if (!sealed) {
        LogCategory::S4Type2().error(QStringLiteral("Unable to Encrypt Identity"));
        return std::nullopt;
    }
    // The fixed-size hex types throw HexStringError on a wrong byte count; that becomes nothing,
    // so no half-filled record is returned.
    try {
        record.encryptedIdentityUnlockKey = ed25519key(sealed->cipherText);
        record.verificationTag = AESGCMAuthTag(sealed->tag);
    } catch (const HexStringError&) {
        return std::nullopt;
    }
    return record;
}

std::optional<SQRLKey> S4Type2Record::decrypt(const QString& rescueCode,
                                              const TkProgress::Ptr& progress) const {
    postProgressIndicator(std::nullopt, Texts::ExpandingRescueCode());
    const auto additional = aad();
    // forIterations takes an int, so a stored count above INT_MAX, which a damaged u32 can hold,
    // gives nothing rather than a wrapped count.
    if (!additional || scryptIterationCount > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    const SecureBytes code = SecureBytes::fromUtf8(rescueCode);
    // N is always 512: the stored factor is carried, not used.
    const auto key =
        EnScrypt::forIterations(static_cast<int>(scryptIterationCount), code, scryptRandomSalt.bytes(),
                                EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP, progress);
    if (!key) {
        return std::nullopt;
    }
    // A wrong rescue code gives a different key, and any altered header byte changes the AAD; both
    // fail the tag check.
    const auto plain = aesgcmDecrypt(encryptedIdentityUnlockKey.bytes(), *key, *additional,
                                     ByteView(zeroIV.data(), zeroIV.size()), verificationTag.bytes());
    if (!plain) {
        return std::nullopt;
    }
    return SQRLKey::init(*plain);
}

// length and type are written, but fromJson does not read them, so a decoded record always carries
// 73 and 2.
QJsonObject S4Type2Record::toJson() const {
    return QJsonObject{
        {QStringLiteral("length"), static_cast<qint64>(length)},
        {QStringLiteral("type"), static_cast<qint64>(type)},
        {QStringLiteral("scryptRandomSalt"), scryptRandomSalt.toJson()},
        {QStringLiteral("scryptLogNFactor"), static_cast<qint64>(scryptLogNFactor)},
        {QStringLiteral("scryptIterationCount"), static_cast<qint64>(scryptIterationCount)},
        {QStringLiteral("verificationTag"), verificationTag.toJson()},
        {QStringLiteral("encryptedIdentityUnlockKey"), encryptedIdentityUnlockKey.toJson()},
    };
}

S4Type2Record S4Type2Record::fromJson(const QJsonObject& object) {
    // Each keyed:: reader can throw KeyedDecodingError, so one bad entry yields no record at all.
    S4Type2Record record;
    record.scryptRandomSalt = keyed::hex<AESGCMAuthTag>(object, QStringLiteral("scryptRandomSalt"));
    record.scryptLogNFactor = keyed::integer(object, QStringLiteral("scryptLogNFactor"));
    record.scryptIterationCount = keyed::integer(object, QStringLiteral("scryptIterationCount"));
    record.verificationTag = keyed::hex<AESGCMAuthTag>(object, QStringLiteral("verificationTag"));
    record.encryptedIdentityUnlockKey =
        keyed::hex<ed25519key>(object, QStringLiteral("encryptedIdentityUnlockKey"));
    return record;
}

} // namespace signet
