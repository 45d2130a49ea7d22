#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace signet {

// An error reported by a host service: a domain, a code and a dictionary of details, as the
// key and authentication services hand them back.
class PlatformError {
public:
    // Keychain and key functions report their status code in this domain.
    static inline const QString kStatusDomain = QStringLiteral("OSStatus");
    // The authentication context reports failed or refused checks in this domain.
    static inline const QString kAuthenticationDomain = QStringLiteral("LocalAuthentication");

    static inline const QString kDescriptionKey = QStringLiteral("NSLocalizedDescription");
    static inline const QString kFailureReasonKey = QStringLiteral("NSLocalizedFailureReason");
    static inline const QString kUnderlyingErrorKey = QStringLiteral("NSUnderlyingError");

    PlatformError() = default;
    PlatformError(QString domain, qint64 code, QVariantMap userInfo = {})
        : domain_(std::move(domain))
        , code_(code)
        , userInfo_(std::move(userInfo)) {}

    [[nodiscard]] const QString& domain() const { return domain_; }
    [[nodiscard]] qint64 code() const { return code_; }
    [[nodiscard]] const QVariantMap& userInfo() const { return userInfo_; }

    // The description in the details; else the failure reason after the generic sentence; else
    // the generic sentence naming domain and code.
    [[nodiscard]] QString localizedDescription() const;

private:
    QString domain_;
    qint64 code_ = 0;
    QVariantMap userInfo_;
};

} // namespace signet

Q_DECLARE_METATYPE(signet::PlatformError)
