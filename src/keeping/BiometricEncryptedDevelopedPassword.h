#pragma once

#include "identity/EnScrypt.h"
#include "identity/HexStringValue.h"
#include "shared/TkProgress.h"

#include <cstdint>
#include <optional>
#include <QByteArray>
#include <QJsonObject>

namespace signet {

class ByteView;

// The developed password sealed with AES-256-GCM under a key stretched (EnScrypt, 1 second) from
// 32 random bytes. Those bytes live in the keychain item "SQRLBiometricProtectedPasswordKey"
// behind user presence; the record itself holds nothing in the clear. A value.
class BiometricEncryptedDevelopedPassword {
public:
    static inline constexpr std::int64_t recordLength = 77;
    static inline constexpr std::int64_t recordType = 0x0DC6A433;
    static inline constexpr qsizetype aadSize = 27;
    static inline constexpr int stretchSeconds = 1;
    static inline constexpr char keyAccount[] = "SQRLBiometricProtectedPasswordKey";

    std::int64_t length = recordLength;
    std::int64_t type = recordType;
    AESGCMIV aesgcmIV;
    AESGCMAuthTag scryptRandomSalt;
    std::int64_t scryptLogNFactor = EnScrypt::defaultLogN;
    std::int64_t scryptIterationCount = 0;
    ed25519key encryptedKey;
    AESGCMAuthTag verificationTag;

    // A new record for the developed password; its key is kept in the keychain first. Nothing
    // when user presence is unavailable, when the stretching or sealing fails, or when the key
    // could not be kept. Throws AESGCMAuthTag::NonceError, AESGCMIV::IVError or HexStringError.
    [[nodiscard]] static std::optional<BiometricEncryptedDevelopedPassword>
    create(const ed25519key& developedPassword, const TkProgress::Ptr& progress = {},
           const EnScrypt::Clock& clock = {});

    // Asks for user presence to read the key, then opens the record. Nothing on any failure,
    // a refused or cancelled prompt included.
    [[nodiscard]] std::optional<ed25519key> developedPassword() const;

    // The 27 authenticated bytes; nothing when a field does not fit its width.
    [[nodiscard]] std::optional<QByteArray> aad() const;

    // Keeps the record key behind user presence; true once it is kept.
    [[nodiscard]] static bool storeKey(ByteView key);

    // Keyed-record form; decoding requires all eight keys and throws KeyedDecodingError.
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] static BiometricEncryptedDevelopedPassword fromJson(const QJsonObject& object);

    friend bool operator==(const BiometricEncryptedDevelopedPassword&,
                           const BiometricEncryptedDevelopedPassword&) = default;
};

} // namespace signet
