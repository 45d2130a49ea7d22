// The stored keyed records, read as the keychain store reads them: the identity list (an array of
// identity records) and the biometric password record. A record is read or refused with a keyed
// decoding error, and what is read is written to a record that reads back the same.

#include "FuzzSupport.h"

#include "identity/KeyedDecodingError.h"
#include "identity/S4Identity.h"
#include "keeping/BiometricEncryptedDevelopedPassword.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace signet;
using signet::fuzz::require;

namespace {

void readIdentity(const QJsonObject& object) {
    try {
        const QJsonObject written = S4Identity::fromJson(object).toJson();
        require(S4Identity::fromJson(written).toJson() == written, "an identity record reads back the same");
    } catch (const KeyedDecodingError&) {
    }
}

void readBiometricPassword(const QJsonObject& object) {
    try {
        const auto record = BiometricEncryptedDevelopedPassword::fromJson(object);
        require(BiometricEncryptedDevelopedPassword::fromJson(record.toJson()) == record,
                "a biometric password record reads back the same");
    } catch (const KeyedDecodingError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fuzz::bytesOf(data, size), &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    if (document.isObject()) {
        readIdentity(document.object());
        readBiometricPassword(document.object());
    }
    for (const QJsonValue& value : document.array()) {
        if (value.isObject())
            readIdentity(value.toObject());
    }
    return 0;
}
