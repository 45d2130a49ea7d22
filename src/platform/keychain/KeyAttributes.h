#pragma once

#include <QString>
#include <QVariantMap>

namespace signet {

// Names and values of the attribute dictionaries the key services take and give.
namespace KeyAttribute {
inline const QString itemClass = QStringLiteral("class");
inline const QString keyClass = QStringLiteral("keyClass");
inline const QString label = QStringLiteral("label");
inline const QString accessGroup = QStringLiteral("accessGroup");
inline const QString accessible = QStringLiteral("accessible");
inline const QString accessControl = QStringLiteral("accessControl");
inline const QString isPermanent = QStringLiteral("isPermanent");
inline const QString tokenID = QStringLiteral("tokenID");
inline const QString keyType = QStringLiteral("keyType");
inline const QString keySizeInBits = QStringLiteral("keySizeInBits");
inline const QString applicationLabel = QStringLiteral("applicationLabel");
inline const QString privateKeyAttrs = QStringLiteral("privateKeyAttrs");
inline const QString publicKeyAttrs = QStringLiteral("publicKeyAttrs");
inline const QString valueRef = QStringLiteral("valueRef");
inline const QString returnRef = QStringLiteral("returnRef");
inline const QString returnAttributes = QStringLiteral("returnAttributes");
inline const QString operationPrompt = QStringLiteral("operationPrompt");
inline const QString authenticationContext = QStringLiteral("authenticationContext");
inline const QString authenticationUI = QStringLiteral("authenticationUI");
} // namespace KeyAttribute

namespace KeyAttributeValue {
inline const QString classKey = QStringLiteral("keys");
inline const QString keyClassPublic = QStringLiteral("public");
inline const QString keyClassPrivate = QStringLiteral("private");
inline const QString keyTypeECSECPrimeRandom = QStringLiteral("ECSECPrimeRandom");
inline const QString tokenIDSecureEnclave = QStringLiteral("SecureEnclave");
inline const QString authenticationUIAllow = QStringLiteral("allow");
} // namespace KeyAttributeValue

// "{ name = value; ... }" in name order. Keys, contexts and byte values show only their kind,
// never their contents, so a dictionary may be logged.
[[nodiscard]] QString describeAttributes(const QVariantMap& attributes);
[[nodiscard]] QString describeAttributeValue(const QVariant& value);

} // namespace signet
