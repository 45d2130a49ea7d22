#pragma once

#include "identity/ByteView.h"
#include "identity/HexStringValue.h"
#include "identity/S4BlockImportError.h"
#include "identity/SecureBytes.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QJsonObject>
#include <vector>

namespace signet {

// The previous-identities block: up to four unlock keys of the identity's earlier editions,
// sealed together under the current identity master key.
//
// Binary form, 22 + 32n bytes, little-endian: u16 length, u16 type (3), u16 edition, n sealed
// 32-byte keys, 16-byte tag. The first 6 bytes are the additional authenticated data; the IV is
// not stored (12 zero bytes).
class S4Type3Record {
public:
    using ImportError = S4BlockImportError<3>;

    static inline constexpr qsizetype fixedSize = 22;
    static inline constexpr qsizetype aadSize = 6;
    static inline constexpr qsizetype keySize = 32;
    static inline constexpr std::int64_t blockType = 3;
    static inline constexpr qsizetype minimumKeyCount = 1;
    static inline constexpr qsizetype maximumKeyCount = 4;

    // Block size for n keys.
    [[nodiscard]] static constexpr qsizetype sizeFor(qsizetype keyCount) {
        return fixedSize + keySize * keyCount;
    }
    // Whether the reader takes a block of this size (one to four keys).
    [[nodiscard]] static constexpr bool isAcceptedSize(qsizetype size) {
        return size >= sizeFor(minimumKeyCount) && size <= sizeFor(maximumKeyCount) &&
               (size - fixedSize) % keySize == 0;
    }

    std::int64_t type = blockType;
    std::int64_t edition = 0;
    std::vector<ed25519key> previousIdentites;
    AESGCMIV aesgcmIV;
    AESGCMAuthTag verificationTag;

    S4Type3Record();
    // Reads the binary form (no decryption); throws ImportError, also when the length field is
    // not the block's own size.
    explicit S4Type3Record(const QByteArray& data);

    // Any key count is written, as long as the length fits its 16 bits; nothing otherwise, or
    // when a hex field is not its byte count.
    [[nodiscard]] std::optional<QByteArray> exportBinary() const;
    [[nodiscard]] std::optional<QByteArray> aad() const;
    [[nodiscard]] QByteArray keyBytes() const;

    // The 32n plain key bytes in block order, or nothing for a wrong key or an altered block.
    [[nodiscard]] std::optional<SecureBytes> decrypt(ByteView identityMasterKey) const;

    // Keyed-record form; decoding requires all five keys and throws KeyedDecodingError.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static S4Type3Record fromJson(const QJsonObject& object);

    friend bool operator==(const S4Type3Record&, const S4Type3Record&) = default;
};

} // namespace signet
