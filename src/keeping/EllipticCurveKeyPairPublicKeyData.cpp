/*
 * Builds a public key's DER and PEM encodings from its raw point on first request and keeps both.
 */
#include "keeping/EllipticCurveKeyPairPublicKeyData.h"

#include "keeping/EllipticCurveKeyPair.h"

#include <QStringList>

namespace signet::EllipticCurveKeyPair {

PublicKeyData::PublicKeyData(QByteArray raw)
    : raw_(std::move(raw)) {}

const QByteArray& PublicKeyData::DER() {
    if (!der_) {
        const auto& header = Constants::x9_62PublicKeyHeader;
        QByteArray der(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
        der_ = der + raw_;
    }
    return *der_;
}

const QString& PublicKeyData::PEM() {
    if (!pem_) {
        // PEM is built from DER(), so reading PEM first also fills the DER cache.
        const QString body = QString::fromLatin1(DER().toBase64());
        QStringList lines;
        // Cuts the base64 body into 64-character pieces, the last one shorter: a body of 130
        // characters gives lines of 64, 64 and 2.
        for (qsizetype at = 0; at < body.size(); at += 64) {
            lines << body.mid(at, 64);
        }
        pem_ = QStringLiteral("-----BEGIN PUBLIC KEY-----\n") + lines.join(QLatin1Char('\r')) +
               QStringLiteral("\n-----END PUBLIC KEY-----");
    }
    return *pem_;
}

} // namespace signet::EllipticCurveKeyPair
