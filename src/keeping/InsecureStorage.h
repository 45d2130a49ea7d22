#pragma once

#include "identity/S4Identity.h"
#include "keeping/BiometricEncryptedDevelopedPassword.h"
#include "keeping/HintEncryptedDevelopedPassword.h"
#include "platform/keychain/KeychainError.h"

#include <optional>
#include <QByteArray>
#include <QString>
#include <vector>

namespace signet {

// The identity list (newest first; the first is the default identity) and the biometric record,
// each written through to the keychain on every assignment. A value: a copy sees the list as it
// was when copied. Writes report whether the keychain took them; memory keeps the new value
// either way, as the next write may succeed.
//
// A stored list that could not be read (a locked keyring, no Secret Service) is not an empty
// list: until a read succeeds, loadError() says why, the list holds only what was added since,
// and nothing is written over the stored list. Every write first reads it again; once that
// succeeds, what was added comes first and the stored identities follow.
class InsecureStorage {
public:
    static inline constexpr char identitiesAccount[] = "SQRLIdentitiesArray";
    // Where a stored list that cannot be read is kept before the list is first written again.
    static inline constexpr char unreadableIdentitiesAccount[] = "SQRLIdentitiesArray.unreadable";
    static inline constexpr char biometricDataAccount[] = "SQRLBiometricProtectedPasswordData";
    static inline constexpr char biometricKeyAccount[] = "SQRLBiometricProtectedPasswordKey";

    // The initial values, then the identity list and the biometric record from the keychain.
    InsecureStorage();
    // The initial values only; nothing is read or written.
    [[nodiscard]] static InsecureStorage empty();

    // Kept, but the list is always stored synchronizable.
    bool useiCloudKeychain = true;
    // Never set and never kept.
    std::optional<HintEncryptedDevelopedPassword> hintEncryptedDevelopedPassword;

    [[nodiscard]] const std::vector<S4Identity>& identities() const { return identities_; }
    [[nodiscard]] bool setIdentities(std::vector<S4Identity> identities);

    [[nodiscard]] const std::optional<BiometricEncryptedDevelopedPassword>&
    biometricEncryptedDevelopedPassword() const {
        return biometricEncryptedDevelopedPassword_;
    }
    [[nodiscard]] bool
    setBiometricEncryptedDevelopedPassword(std::optional<BiometricEncryptedDevelopedPassword> record);

    // A copy of the first identity, or nothing.
    [[nodiscard]] std::optional<S4Identity> defaultIdentity() const;

    // Makes the identity the default identity and drops the biometric record.
    [[nodiscard]] bool save(const S4Identity& identity);
    // Puts changed in the place of the identity with previous's uuid (or first, when it is not
    // stored), so the old block, which the old password still opens, does not stay behind; drops
    // the biometric record.
    [[nodiscard]] bool replace(const S4Identity& previous, const S4Identity& changed);

    // Why the stored list could not be read, while it could not; screens show it rather than
    // "no identities".
    [[nodiscard]] const std::optional<KeychainError>& loadError() const { return loadError_; }
    // Reads a list that could not be read before, then writes it with what was added since in
    // front. True when the list is read and, if it was read now, written.
    [[nodiscard]] bool retryLoad();

    void loadIdentities();
    void loadBiometricPassword();
    [[nodiscard]] bool saveIdentities();
    [[nodiscard]] bool saveBiometricPassword() const;

    [[nodiscard]] static bool removeKeychainItem(const QString& account);
    [[nodiscard]] static bool setKeychainString(const QString& account, const QString& value);

private:
    struct Uninitialised {};
    explicit InsecureStorage(Uninitialised) {}

    enum class ListRead { Failed, Missing, Read };
    // Reads the stored list into memory, after what was added while it could not be read. A
    // failure of the store is kept in loadError_; no item, or one that does not decode (its bytes
    // then kept aside), is Missing.
    [[nodiscard]] ListRead readStoredList();
    void readIfUnread();
    // Keeps the bytes of an unreadable list under the second account; true when none is waiting.
    [[nodiscard]] bool keepUnreadableList();

    std::vector<S4Identity> identities_;
    std::optional<BiometricEncryptedDevelopedPassword> biometricEncryptedDevelopedPassword_;
    std::optional<QByteArray> unreadableList_;
    std::optional<KeychainError> loadError_;
};

} // namespace signet
