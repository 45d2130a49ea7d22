/*
 * Renders attribute dictionaries as text for logs. describeAttributes and describeAttributeValue
 * call each other, so a nested dictionary prints in place, and values that could hold secrets
 * print only as their kind.
 */
#include "platform/keychain/KeyAttributes.h"

#include "platform/keychain/KeyAccessControl.h"
#include "platform/keychain/KeyReference.h"
#include "platform/presence/AuthenticationContext.h"

#include <QStringList>

namespace signet {

QString describeAttributeValue(const QVariant& value) {
    if (!value.isValid()) {
        return QStringLiteral("<null>");
    }
    // Custom types are matched by meta type before the switch, whose built-in type ids cannot name
    // them.
    if (value.metaType() == QMetaType::fromType<KeyRef>()) {
        const auto key = value.value<KeyRef>();
        return key ? key->description() : QStringLiteral("<null>");
    }
    if (value.metaType() == QMetaType::fromType<KeyAccessControl>()) {
        return value.value<KeyAccessControl>().description();
    }
    if (value.metaType() == QMetaType::fromType<AuthenticationContextPtr>()) {
        return QStringLiteral("<AuthenticationContext>");
    }
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        return describeAttributes(value.toMap());
    case QMetaType::QString: {
        QString text = value.toString();
        // Backslashes are doubled before quotes are escaped, so a"b becomes "a\"b" and the
        // backslash added for the quote is not doubled again.
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::QByteArray:
        // Only the length shows, for example <32 bytes>.
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default:
        break;
    }
    // Any other type shows only its type name in angle brackets.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.metaType().name()));
}

QString describeAttributes(const QVariantMap& attributes) {
    QStringList parts;
    // QVariantMap iterates in key order: {label: "x", isPermanent: true} gives { isPermanent = 1;
    // label = "x"; }, and an empty map gives {}.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        parts << QStringLiteral("%1 = %2;").arg(it.key(), describeAttributeValue(it.value()));
    }
    return parts.isEmpty() ? QStringLiteral("{}")
                           : QStringLiteral("{ %1 }").arg(parts.join(QLatin1Char(' ')));
}

} // namespace signet
