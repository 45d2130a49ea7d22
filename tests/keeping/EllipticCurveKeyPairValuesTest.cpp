/*
 * Checks value types of the elliptic-curve key pair code with Qt Test. It covers how Error builds
 * its code and its text from a message and an optional platform error, and the case-sensitive
 * parsing of hash names with its round trip through rawValue. It also checks the DER and PEM forms
 * built from a raw public key, and sha256 on two fixed inputs. The errorTexts and hashFromRawValue
 * slots are data-driven: each row from the matching _data slot is fetched by column name.
 */
#include "keeping/EllipticCurveKeyPair.h"
#include "keeping/EllipticCurveKeyPairConfig.h"
#include "keeping/EllipticCurveKeyPairError.h"
#include "keeping/EllipticCurveKeyPairPublicKeyData.h"
#include "platform/presence/AuthenticationContext.h"

#include <QtTest>

using namespace signet;
using namespace signet::EllipticCurveKeyPair;

// Lets ErrorCode be used as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(signet::EllipticCurveKeyPair::ErrorCode)

namespace {

// Builds a status-domain platform error whose only user info is the given description; the
// reported rows expect that description right after the message.
PlatformError statusError(qint64 code, const QString& description) {
    return PlatformError(PlatformError::kStatusDomain, code, {{PlatformError::kDescriptionKey, description}});
}

} // namespace

class EllipticCurveKeyPairValuesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorTexts_data();
    void errorTexts();
    void hashFromRawValue_data();
    void hashFromRawValue();
    void publicKeyForms();
    void sha256OfEmptyInput();
};

void EllipticCurveKeyPairValuesTest::errorTexts_data() {
    QTest::addColumn<Error>("error");
    QTest::addColumn<ErrorCode>("code");
    QTest::addColumn<QString>("description");

    // A bare status keeps the underlying code, and the expected text is the message followed by
    // the same message again.
    QTest::newRow("status") << Error::status("Could not decrypt.", -25300) << ErrorCode::underlying
                            << "Could not decrypt. Could not decrypt.";
    QTest::newRow("reported") << Error::reported("Could not decrypt.", statusError(-50, "The data is short."))
                              << ErrorCode::underlying << "Could not decrypt. The data is short.";
    // With no description in the platform error, the text falls back to a generic sentence that
    // names the domain and the code.
    QTest::newRow("reported without description")
        << Error::reported("Could not encrypt.", PlatformError("Other", 7)) << ErrorCode::underlying
        << "Could not encrypt. The operation couldn't be completed. (Other error 7.)";
    // Reporting no platform error at all gives an inconcistency, with the fixed prefix and an
    // unknown-error tail, rather than an underlying error.
    QTest::newRow("nothing reported")
        << Error::reported("Could not encrypt.", std::nullopt) << ErrorCode::inconcistency
        << "Inconcistency in setup, configuration or keychain. Could not encrypt. "
           "Unknown error occured.";
    QTest::newRow("inconcistency")
        << Error::inconcistency("Public key and private key can not have same label")
        << ErrorCode::inconcistency
        << "Inconcistency in setup, configuration or keychain. Public key and private "
           "key can not have same label";
    // The authentication domain changes the code to authentication and the prefix to
    // "Authentication failed.", even though the error came in through reported.
    QTest::newRow("authentication reported")
        << Error::reported("Could not decrypt.",
                           PlatformError(PlatformError::kAuthenticationDomain,
                                         AuthenticationContext::kUserCancel,
                                         {{PlatformError::kDescriptionKey, "Canceled by user."}}))
        << ErrorCode::authentication << "Authentication failed. Canceled by user.";
    // Only a failure reason is given, so it is appended after the generic sentence where a
    // description would otherwise go.
    QTest::newRow("authentication with a reason only")
        << Error::authentication(PlatformError(PlatformError::kAuthenticationDomain, -1,
                                               {{PlatformError::kFailureReasonKey, "No key."}}))
        << ErrorCode::authentication << "Authentication failed. The operation couldn't be completed. No key.";
}

void EllipticCurveKeyPairValuesTest::errorTexts() {
    QFETCH(Error, error);
    QFETCH(ErrorCode, code);
    QFETCH(QString, description);
    QCOMPARE(error.code(), code);
    // errorDescription and what() must agree; what() returns bytes, which are read back as UTF-8
    // for the comparison.
    QCOMPARE(error.errorDescription(), description);
    QCOMPARE(QString::fromUtf8(error.what()), description);
}

void EllipticCurveKeyPairValuesTest::hashFromRawValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("hash");
    QTest::newRow("sha1") << "sha1" << int(Hash::sha1);
    QTest::newRow("sha224") << "sha224" << int(Hash::sha224);
    QTest::newRow("sha256") << "sha256" << int(Hash::sha256);
    QTest::newRow("sha384") << "sha384" << int(Hash::sha384);
    QTest::newRow("sha512") << "sha512" << int(Hash::sha512);
    // Matching is exact, so upper case, unknown names and empty text give no hash; -1 marks that
    // outcome in the column.
    QTest::newRow("capitals") << "SHA256" << -1;
    QTest::newRow("other") << "md5" << -1;
    QTest::newRow("empty") << "" << -1;
}

void EllipticCurveKeyPairValuesTest::hashFromRawValue() {
    QFETCH(QString, text);
    QFETCH(int, hash);
    const auto parsed = EllipticCurveKeyPair::hashFromRawValue(text);
    // An empty optional is mapped to -1 so both outcomes compare as plain ints.
    QCOMPARE(parsed ? int(*parsed) : -1, hash);
    if (parsed) {
        // Each parsed hash must print back to exactly the text it came from.
        QCOMPARE(rawValue(*parsed), text);
    }
}

void EllipticCurveKeyPairValuesTest::publicKeyForms() {
    // An uncompressed point: a 0x04 lead byte and two 32-byte coordinates, 65 bytes in all.
    const QByteArray raw = QByteArray(1, '\x04') + QByteArray(32, '\x11') + QByteArray(32, '\x22');
    PublicKeyData data(raw);
    const QByteArray& der = data.DER();
    // 91 bytes is a 26-byte header plus the 65 raw bytes, which the last check finds unchanged
    // from offset 26 onward.
    QCOMPARE(der.size(), 91);
    QCOMPARE(der.left(4), QByteArray::fromHex("30593013"));
    QCOMPARE(der.mid(13, 10), QByteArray::fromHex("06082A8648CE3D030107"));
    QCOMPARE(der.mid(26), raw);

    const QString pem = data.PEM();
    QVERIFY(pem.startsWith("-----BEGIN PUBLIC KEY-----\n"));
    QVERIFY(pem.endsWith("\n-----END PUBLIC KEY-----"));
    // Strips the 27-character header line and the 25-character footer line, leaving only the
    // Base64 body.
    const QString body = pem.mid(27, pem.size() - 27 - 25);
    // 91 bytes give 31 Base64 groups of 4 characters, so 124 characters, plus one '\r' break
    // placed after the first 64.
    QCOMPARE(body.size(), 125);
    QCOMPARE(body.count(QLatin1Char('\r')), 1);
    QCOMPARE(body.indexOf(QLatin1Char('\r')), 64);
    QVERIFY(!body.contains(QLatin1Char('\n')));
    // Once the break is removed, the body must decode back to the DER bytes.
    QCOMPARE(QByteArray::fromBase64(body.toLatin1().replace('\r', "")), der);
}

void EllipticCurveKeyPairValuesTest::sha256OfEmptyInput() {
    // The standard digest of empty input (FIPS 180-4 examples).
    QCOMPARE(sha256(QByteArray()).toHex(),
             QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    // A second digest, on three bytes of input, covers a non-empty message.
    QCOMPARE(sha256("abc").toHex(),
             QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

QTEST_GUILESS_MAIN(EllipticCurveKeyPairValuesTest)
#include "EllipticCurveKeyPairValuesTest.moc"
