#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

namespace signet::EllipticCurveKeyPair {

// A public key's bytes: the raw uncompressed point, and its DER and PEM forms made on first read.
class PublicKeyData {
public:
    explicit PublicKeyData(QByteArray raw);

    [[nodiscard]] const QByteArray& raw() const { return raw_; }
    // The SubjectPublicKeyInfo header, then the raw point.
    [[nodiscard]] const QByteArray& DER();
    // "-----BEGIN PUBLIC KEY-----", a line feed, the base64 of the DER in lines of 64 joined by
    // carriage returns, a line feed, "-----END PUBLIC KEY-----".
    [[nodiscard]] const QString& PEM();

private:
    QByteArray raw_;
    std::optional<QByteArray> der_;
    std::optional<QString> pem_;
};

} // namespace signet::EllipticCurveKeyPair
