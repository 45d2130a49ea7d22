/*
 * Checks a password against a type-1 block and keeps its developed password. unlock first tries
 * the developed password held in the shared Client's secure storage. Failing that, it stretches
 * the password with EnScrypt using the block's iteration count and salt. On success it can seal
 * the result into a biometric record and hold it in memory. cacheDevelopedPassword does the
 * sealing and stores the record through the Client's insecure storage.
 */
#include "keeping/S4Type1Unlock.h"

#include "identity/ByteView.h"
#include "identity/EnScrypt.h"
#include "identity/HexStringError.h"
#include "identity/ProgressIndicator.h"
#include "identity/S4Type1Record.h"
#include "keeping/Client.h"
#include "platform/runtime/Logger.h"
#include "shared/LocalizedTexts.h"
#include "shared/LogCategories.h"

#include <limits>

namespace signet {

namespace {

const Logger& log() {
    return LogCategory::S4Type1();
}

} // namespace

bool S4Type1Unlock::unlock(const S4Type1Record& record, const QString& password, bool cache,
                           const TkProgress::Ptr& progress) {
    const SecureBytes passwordBytes = SecureBytes::fromUtf8(password);
    return unlock(record, passwordBytes.view(), cache, progress);
}

bool S4Type1Unlock::unlock(const S4Type1Record& record, ByteView password, bool cache,
                           const TkProgress::Ptr& progress) {
    // A held developed password counts only for the block it opens.
    if (const std::optional<SecureStorage> held = Client::shared().secureStorage();
        held && held->developedPassword) {
        const SecureBytes key = held->developedPassword->bytes();
        // A held key of the wrong length is skipped rather than tried. A key that fails to decrypt
        // falls through to the full password check.
        if (key.size() == static_cast<std::size_t>(ed25519key::byteCount) && record.decrypt(key)) {
            return true;
        }
    }
    postProgressIndicator(std::nullopt, Texts::CheckingPassword());
    // EnScrypt takes an int count, so a count of zero or one beyond the int range is refused here
    // rather than cast to a wrong value.
    if (record.scryptIterationCount < 1 || record.scryptIterationCount > std::numeric_limits<int>::max()) {
        return false;
    }
    const std::optional<SecureBytes> developed = EnScrypt::forIterations(
        static_cast<int>(record.scryptIterationCount), password, record.scryptRandomSalt.bytes(),
        EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP);
    if (!developed || !record.decrypt(*developed)) {
        return false;
    }
    if (!cache) {
        return true;
    }
    // If the developed password cannot form an ed25519key, the unlock still counts and only the
    // caching is skipped.
    std::optional<ed25519key> text;
    try {
        text = ed25519key(developed->view());
    } catch (const HexStringError&) {
        return true;
    }
    (void)cacheDevelopedPassword(*developed, progress);
    Client::shared().modifySecureStorage([&text](std::optional<SecureStorage>& storage) {
        // No secure storage is created here, so the developed password is held only when the
        // Client already has a record.
        if (storage) {
            storage->developedPassword = std::move(text);
        }
    });
    return true;
}

bool S4Type1Unlock::cacheDevelopedPassword(ByteView developedPassword, const TkProgress::Ptr& progress) {
    try {
        const ed25519key text(developedPassword);
        std::optional<BiometricEncryptedDevelopedPassword> record =
            BiometricEncryptedDevelopedPassword::create(text, progress);
        if (record) {
            const bool kept = Client::shared().modifyInsecureStorage([&record](InsecureStorage& storage) {
                return storage.setBiometricEncryptedDevelopedPassword(std::move(record));
            });
            if (kept) {
                log().info(QStringLiteral("Successfully Cached Developed Password in Keychain"));
                return true;
            }
        }
    } catch (const std::exception&) {
        // The record's errors (random source, hex values) all mean nothing was cached.
    }
    log().error(QStringLiteral("Unable to Cache Developed Password in Keychain"));
    return false;
}

} // namespace signet
