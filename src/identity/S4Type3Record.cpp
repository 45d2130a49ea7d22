/*
 * Reads, writes and opens the previous-identities block, whose size depends on how many keys it
 * holds. The binary reader and fromJson fill the key list, IV and tag. aad() rebuilds the 6-byte
 * header with a length computed from the current key count rather than a stored field, and both
 * exportBinary() and decrypt() build on it. decrypt() opens the concatenated bytes from keyBytes()
 * as one cipher text under the master key, the IV and the stored tag.
 */
#include "identity/S4Type3Record.h"

#include "identity/KeyedRecord_p.h"
#include "identity/S4Block_p.h"
#include "identity/SQRLAESGCM.h"

#include <array>
#include <QJsonArray>

namespace signet {

namespace {

const std::array<std::uint8_t, AESGCMIV::byteCount> zeroIV{};

} // namespace

// The binary form stores no IV, so the zero IV is set here; the binary reader delegates to this
// constructor to get it.
S4Type3Record::S4Type3Record()
    : aesgcmIV(ByteView(zeroIV.data(), zeroIV.size())) {}

S4Type3Record::S4Type3Record(const QByteArray& data)
    : S4Type3Record() {
    // Only 54, 86, 118 or 150 bytes pass (22 + 32n for n = 1..4), so the slices below stay inside
    // the data.
    if (!isAcceptedSize(data.size())) {
        throw ImportError(ImportError::Code::InvalidTotalLength);
    }
    // The length field must cover exactly these bytes, as in the other two blocks: a field that
    // names another size would be silently rewritten on export, or let trailing bytes pass as keys.
    if (s4::readU16(data, 0) != data.size()) {
        throw ImportError(ImportError::Code::LenthFieldInvalid);
    }
    if (s4::readU16(data, 2) != blockType) {
        throw ImportError(ImportError::Code::TypeFieldInvalid);
    }
    edition = s4::readU16(data, 4);
    // For 118 bytes: (118 - 22) / 32 = 3 keys at offsets 6, 38 and 70, and the tag at 6 + 96 =
    // 102..117.
    const qsizetype count = (data.size() - fixedSize) / keySize;
    previousIdentites.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        previousIdentites.emplace_back(s4::slice(data, aadSize + i * keySize, keySize));
    }
    verificationTag = AESGCMAuthTag(s4::slice(data, aadSize + count * keySize, AESGCMAuthTag::byteCount));
}

std::optional<QByteArray> S4Type3Record::aad() const {
    QByteArray out;
    out.reserve(aadSize);
    // The length follows the key count. 2047 keys give 65526 bytes and still fit 16 bits, while
    // 2048 give 65558 and make the AAD nothing.
    const auto length = static_cast<std::int64_t>(sizeFor(static_cast<qsizetype>(previousIdentites.size())));
    if (!s4::appendLittleEndian(out, length, 2) || !s4::appendLittleEndian(out, type, 2) ||
        !s4::appendLittleEndian(out, edition, 2)) {
        return std::nullopt;
    }
    return out;
}

// Plain concatenation in list order, used as the cipher text by decrypt(); unlike exportBinary()
// it checks no key width.
QByteArray S4Type3Record::keyBytes() const {
    QByteArray out;
    for (const ed25519key& key : previousIdentites) {
        out.append(key.bytes().toUnsecuredByteArray());
    }
    return out;
}

std::optional<QByteArray> S4Type3Record::exportBinary() const {
    auto out = aad();
    if (!out) {
        return std::nullopt;
    }
    // Each key must be exactly keySize bytes; the first that is not stops the export.
    for (const ed25519key& key : previousIdentites) {
        if (!s4::appendExactly(*out, key.bytes().toUnsecuredByteArray(), keySize)) {
            return std::nullopt;
        }
    }
    if (!s4::appendExactly(*out, verificationTag.bytes().toUnsecuredByteArray(), AESGCMAuthTag::byteCount)) {
        return std::nullopt;
    }
    return out;
}

std::optional<SecureBytes> S4Type3Record::decrypt(ByteView identityMasterKey) const {
    const auto additional = aad();
    if (!additional) {
        return std::nullopt;
    }
    // The keys are opened as one message under one tag, so altering any key, the edition or the
    // key count fails the whole open.
    return aesgcmDecrypt(keyBytes(), identityMasterKey, *additional, aesgcmIV.bytes(),
                         verificationTag.bytes());
}

// Unlike type 2, the IV is part of the keyed form, while length is left out because aad() derives
// it.
QJsonObject S4Type3Record::toJson() const {
    QJsonArray keys;
    for (const ed25519key& key : previousIdentites) {
        keys.append(key.toJson());
    }
    return QJsonObject{
        {QStringLiteral("type"), static_cast<qint64>(type)},
        {QStringLiteral("edition"), static_cast<qint64>(edition)},
        {QStringLiteral("previousIdentites"), keys},
        {QStringLiteral("aesgcmIV"), aesgcmIV.toJson()},
        {QStringLiteral("verificationTag"), verificationTag.toJson()},
    };
}

S4Type3Record S4Type3Record::fromJson(const QJsonObject& object) {
    S4Type3Record record;
    record.type = keyed::integer(object, QStringLiteral("type"));
    record.edition = keyed::integer(object, QStringLiteral("edition"));
    const QString keysName = QStringLiteral("previousIdentites");
    const QJsonValue keys = keyed::require(object, keysName);
    if (!keys.isArray()) {
        throw KeyedDecodingError(KeyedDecodingError::Code::TypeMismatch, keysName);
    }
    // Every element goes through the same hex reader, reported under the array's name. Unlike the
    // binary reader, no limit is put on the key count here.
    for (const QJsonValue& key : keys.toArray()) {
        record.previousIdentites.push_back(keyed::hex<ed25519key>(key, keysName));
    }
    record.aesgcmIV = keyed::hex<AESGCMIV>(object, QStringLiteral("aesgcmIV"));
    record.verificationTag = keyed::hex<AESGCMAuthTag>(object, QStringLiteral("verificationTag"));
    return record;
}

} // namespace signet
