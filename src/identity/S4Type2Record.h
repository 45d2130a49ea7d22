#pragma once

#include "identity/EnScrypt.h"
#include "identity/HexStringValue.h"
#include "identity/S4BlockImportError.h"
#include "identity/SQRLKey.h"
#include "shared/TkProgress.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace signet {

// The rescue-code block: the identity unlock key (IUK), sealed under a key stretched from the
// rescue code. It is the only place the IUK is kept.
//
// Binary form, 73 bytes, little-endian: u16 length (73), u16 type (2), 16-byte scrypt salt,
// u8 log2(N), u32 iteration count, 32-byte sealed IUK, 16-byte tag. The first 25 bytes are the
// additional authenticated data; the IV is 12 zero bytes and is not stored.
class S4Type2Record {
public:
    using ImportError = S4BlockImportError<2>;

    static inline constexpr qsizetype binarySize = 73;
    static inline constexpr qsizetype aadSize = 25;
    static inline constexpr std::int64_t blockType = 2;
    // The rescue code is stretched for this long when a block is made.
    static inline constexpr int stretchSeconds = 5;

    // Integers are wide enough to hold damaged stored values; the writer refuses any that do not
    // fit their binary width.
    std::int64_t length = binarySize;
    std::int64_t type = blockType;
    AESGCMAuthTag scryptRandomSalt;
    std::int64_t scryptLogNFactor = EnScrypt::defaultLogN;
    std::int64_t scryptIterationCount = 0;
    AESGCMAuthTag verificationTag;
    ed25519key encryptedIdentityUnlockKey;

    S4Type2Record() = default;
    // Reads the binary form (no decryption); throws ImportError.
    explicit S4Type2Record(const QByteArray& data);

    // A block around a new random IUK, with its own fresh salt. Nothing on any failure.
    [[nodiscard]] static std::optional<S4Type2Record> create(const QString& rescueCode,
                                                             const TkProgress::Ptr& progress = {},
                                                             const EnScrypt::Clock& clock = {});

    // Nothing when an integer does not fit its width or a hex field is not its byte count.
    [[nodiscard]] std::optional<QByteArray> exportBinary() const;
    [[nodiscard]] std::optional<QByteArray> aad() const;

    // The IUK, or nothing for a wrong rescue code or a damaged block.
    [[nodiscard]] std::optional<SQRLKey> decrypt(const QString& rescueCode,
                                                 const TkProgress::Ptr& progress = {}) const;

    // Keyed-record form. Decoding ignores "length" and "type"; throws KeyedDecodingError.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static S4Type2Record fromJson(const QJsonObject& object);

    friend bool operator==(const S4Type2Record&, const S4Type2Record&) = default;
};

} // namespace signet
