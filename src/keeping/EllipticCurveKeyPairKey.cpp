/*
 * Reads a keychain key's attribute dictionary once and answers typed questions from it. label(),
 * accessGroup() and accessControl() all go through attributes(), which fills the cache from
 * fetchAttributes() on first use, so only the first of them queries the keychain. A missing or
 * wrongly typed label or access control throws, while a missing access group is simply absent.
 */
#include "keeping/EllipticCurveKeyPairKey.h"

#include "keeping/EllipticCurveKeyPair_p.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "platform/keychain/KeyAttributes.h"
#include "platform/keychain/KeyServices.h"

namespace signet::EllipticCurveKeyPair {

Key::Key(KeyRef underlying)
    : underlying_(std::move(underlying)) {
    // Checked in debug builds only; every attribute query passes this reference as the key to
    // match.
    Q_ASSERT(underlying_);
}

const QVariantMap& Key::attributes() {
    // A fetch that throws leaves the cache empty, so the next call queries the keychain again.
    if (!cachedAttributes_) {
        cachedAttributes_ = fetchAttributes();
    }
    return *cachedAttributes_;
}

QString Key::label() {
    const QVariant value = attributes().value(KeyAttribute::label);
    if (value.metaType() != QMetaType::fromType<QString>()) {
        throw Error::inconcistency(QStringLiteral("We've got a private key, but we are missing its label."));
    }
    return value.toString();
}

std::optional<QString> Key::accessGroup() {
    const QVariant value = attributes().value(KeyAttribute::accessGroup);
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return std::nullopt;
    }
    return value.toString();
}

KeyAccessControl Key::accessControl() {
    const QVariant value = attributes().value(KeyAttribute::accessControl);
    if (value.metaType() != QMetaType::fromType<KeyAccessControl>()) {
        throw Error::inconcistency(
            QStringLiteral("We've got a private key, but we are missing its access control."));
    }
    return value.value<KeyAccessControl>();
}

QVariantMap Key::fetchAttributes() const {
    // Matches by the key reference itself and asks for its attributes rather than the key, so a
    // successful result is a dictionary.
    const QVariantMap query{
        {KeyAttribute::itemClass, KeyAttributeValue::classKey},
        {KeyAttribute::valueRef, QVariant::fromValue(underlying_)},
        {KeyAttribute::returnAttributes, true},
    };
    logCall("SecItemCopyMatching", query);
    QVariant result;
    const OSStatus status = KeyServices::shared()->copyMatching(query, &result);
    if (status != KeyStatus::success) {
        throw Error::status(QStringLiteral("Could not read attributes for key"), status);
    }
    if (result.metaType() != QMetaType::fromType<QVariantMap>()) {
        throw Error::inconcistency(
            QStringLiteral(
                "Tried reading key attributes something went wrong. Expected dictionary, but received %1.")
                .arg(describeAttributeValue(result)));
    }
    return result.toMap();
}

} // namespace signet::EllipticCurveKeyPair
