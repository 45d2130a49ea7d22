/*
 * Builds key references and derives what may be shown of them: a label from the public point, and
 * a description that names only the class.
 */
#include "platform/keychain/KeyReference.h"

#include <QCryptographicHash>

namespace signet {

KeyReference::KeyReference(EcKey key, KeyClass keyClass, std::optional<KeyAccessControl> accessControl,
                           AuthenticationContextPtr context, QString operationPrompt)
    : key_(std::move(key))
    , keyClass_(keyClass)
    , accessControl_(std::move(accessControl))
    , context_(std::move(context))
    , operationPrompt_(std::move(operationPrompt)) {}

// SHA-256 of the public point in hex, so every label is 64 lowercase hex characters.
QString KeyReference::applicationLabel() const {
    return QString::fromLatin1(
        QCryptographicHash::hash(key_.publicPoint(), QCryptographicHash::Sha256).toHex());
}

QString KeyReference::description() const {
    return keyClass_ == KeyClass::Private ? QStringLiteral("<KeyReference private>")
                                          : QStringLiteral("<KeyReference public>");
}

} // namespace signet
