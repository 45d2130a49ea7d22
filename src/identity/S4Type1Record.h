#pragma once

#include "identity/ByteView.h"
#include "identity/EnScrypt.h"
#include "identity/HexStringValue.h"
#include "identity/S4BlockImportError.h"
#include "identity/SecureBytes.h"
#include "shared/TkProgress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace signet {

// The password block: the identity master key (IMK) and identity lock key (ILK), sealed under the
// developed password (the EnScrypt stretch of the identity password), with the identity's
// settings in its authenticated header.
//
// Binary form, 125 bytes, little-endian: u16 length (125), u16 type (1), u16 header length (45),
// 12-byte IV, 16-byte scrypt salt, u8 log2(N), u32 iteration count, u16 option flags, u8 hint
// length, u8 verify time, u16 idle time-out, 32-byte sealed IMK, 32-byte sealed ILK, 16-byte tag.
// The 45 header bytes are the additional authenticated data.
class S4Type1Record {
public:
    using ImportError = S4BlockImportError<1>;

    static inline constexpr qsizetype binarySize = 125;
    static inline constexpr qsizetype aadSize = 45;
    static inline constexpr qsizetype keyBytesSize = 64;
    static inline constexpr std::int64_t blockType = 1;
    static inline constexpr std::int64_t defaultOptionFlags = 0x01F3;
    static inline constexpr std::int64_t defaultHintLength = 4;
    static inline constexpr std::int64_t defaultPasswordVerifyTime = 5;
    static inline constexpr std::int64_t defaultIdleTimeout = 15;
    // The password is stretched for this long when a block is made.
    static inline constexpr int stretchSeconds = 5;

    // Keeps a freshly developed password for later unlocks without the password: the service of
    // this type in the container (the keeping layer registers it). Called only after the new block
    // is sealed; its outcome does not affect the creation. Without one nothing is kept.
    using DevelopedPasswordCache =
        std::function<void(const SecureBytes& developedPassword, const TkProgress::Ptr& progress)>;

    // Integers are wide enough to hold damaged stored values; the writer refuses any that do not
    // fit their binary width. Outside a password change the key fields hold cipher text.
    std::int64_t length = binarySize;
    std::int64_t type = blockType;
    std::int64_t partLength = aadSize;
    AESGCMIV aesgcmIV;
    AESGCMAuthTag scryptRandomSalt;
    std::int64_t scryptIterationCount = 0;
    std::int64_t optionFlags = defaultOptionFlags;
    std::int64_t hintLength = defaultHintLength;
    std::int64_t passwordVerifyTime = defaultPasswordVerifyTime;
    ed25519key encryptedIdentityMasterKey;
    ed25519key encryptedIdentityLockKey;
    AESGCMAuthTag verificationTag;

    // Fixed when the record is made.
    [[nodiscard]] std::int64_t scryptLogNFactor() const { return scryptLogNFactor_; }
    [[nodiscard]] std::int64_t idleTimeout() const { return idleTimeout_; }

    S4Type1Record() = default;
    // Reads the binary form (no decryption); throws ImportError.
    explicit S4Type1Record(const QByteArray& data);

    // A sealed block for the keys derived from the IUK (IMK = EnHash(IUK, 16), ILK = X25519
    // public value of the IUK), with its own fresh salt. Nothing on any failure.
    [[nodiscard]] static std::optional<S4Type1Record>
    create(ByteView identityUnlockKey, const QString& password, bool cacheDevelopedPassword,
           const TkProgress::Ptr& progress = {}, const EnScrypt::Clock& clock = {});

    // Nothing when an integer does not fit its width or a hex field is not its byte count.
    [[nodiscard]] std::optional<QByteArray> exportBinary() const;
    [[nodiscard]] std::optional<QByteArray> aad() const;
    // The bytes of the two key fields, in order.
    [[nodiscard]] SecureBytes keyBytes() const;

    // IMK followed by ILK, or nothing for a wrong developed password or an altered block.
    [[nodiscard]] std::optional<SecureBytes> decrypt(ByteView developedPassword) const;
    // Puts the plain IMK and ILK into the key fields.
    [[nodiscard]] bool decryptInPlace(ByteView developedPassword);
    // Seals the plain key fields under the new developed password with a fresh IV. On failure the
    // key fields are emptied, so no plain key stays in the record.
    [[nodiscard]] bool seal(ByteView developedPassword);
    // Keys (64 bytes: IMK then ILK), tag and IV into their fields; false at the first that
    // cannot be stored.
    [[nodiscard]] bool storeKeys(ByteView keys, ByteView iv, ByteView tag);

    // Keyed-record form; decoding requires all 14 keys and throws KeyedDecodingError.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static S4Type1Record fromJson(const QJsonObject& object);

    friend bool operator==(const S4Type1Record&, const S4Type1Record&) = default;

private:
    S4Type1Record(std::int64_t scryptLogNFactor, std::int64_t idleTimeout)
        : scryptLogNFactor_(scryptLogNFactor)
        , idleTimeout_(idleTimeout) {}

    std::int64_t scryptLogNFactor_ = EnScrypt::defaultLogN;
    std::int64_t idleTimeout_ = defaultIdleTimeout;
};

} // namespace signet
