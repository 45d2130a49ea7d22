/*
 * Tests `EcKey`. It covers signing and verifying both messages and prepared digests, and rejecting
 * malformed public points and private DER. It also covers a private DER round trip and ECDH
 * agreement between two generated keys. Each test generates its own keys.
 */
#include "platform/crypto/EcKey.h"

#include <QtTest>
#include <vector>

using namespace signet;

// Lets `EcDigest` be a QTest data column.
Q_DECLARE_METATYPE(signet::EcDigest)

class EcKeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signsAndVerifiesMessages_data();
    void signsAndVerifiesMessages();
    void signsAndVerifiesDigests();
    void rejectsBadPublicPoints_data();
    void rejectsBadPublicPoints();
    void privateDerRoundTrips();
    void rejectsBadPrivateDer();
    void sharedSecretAgrees();
};

void EcKeyTest::signsAndVerifiesMessages_data() {
    QTest::addColumn<EcDigest>("digest");
    QTest::newRow("sha1") << EcDigest::Sha1;
    QTest::newRow("sha224") << EcDigest::Sha224;
    QTest::newRow("sha256") << EcDigest::Sha256;
    QTest::newRow("sha384") << EcDigest::Sha384;
    QTest::newRow("sha512") << EcDigest::Sha512;
}

// A signature fits within `kP256MaxSignatureSize` and verifies only for the same message and
// digest. A key holding only the public part cannot sign.
void EcKeyTest::signsAndVerifiesMessages() {
    QFETCH(EcDigest, digest);
    const auto key = EcKey::generate();
    QVERIFY(key);
    const auto signature = key->signMessage(digest, "message");
    QVERIFY(signature);
    QVERIFY(signature->size() <= static_cast<qsizetype>(kP256MaxSignatureSize));
    QVERIFY(key->publicKey().verifyMessage(digest, "message", *signature));
    QVERIFY(!key->publicKey().verifyMessage(digest, "messagf", *signature));
    // Picks a digest that differs from the row's: SHA-512 for the SHA-256 row and SHA-256 for
    // every other row.
    const EcDigest other = digest == EcDigest::Sha256 ? EcDigest::Sha512 : EcDigest::Sha256;
    QVERIFY(!key->publicKey().verifyMessage(other, "message", *signature));
    QVERIFY(!key->publicKey().signMessage(digest, "message"));
}

// Uses a 32-byte digest of 0x5a bytes; a different digest, verifying it as a message, or a
// signature one byte short must each fail.
void EcKeyTest::signsAndVerifiesDigests() {
    const auto key = EcKey::generate();
    QVERIFY(key);
    const QByteArray digest(32, '\x5a');
    const auto signature = key->signDigest(digest);
    QVERIFY(signature);
    QVERIFY(key->publicKey().verifyDigest(digest, *signature));
    QVERIFY(!key->publicKey().verifyDigest(QByteArray(32, '\x5b'), *signature));
    // A digest signature is not a signature of the digest taken as a message.
    QVERIFY(!key->publicKey().verifyMessage(EcDigest::Sha256, digest, *signature));
    QVERIFY(!key->publicKey().verifyDigest(digest, signature->chopped(1)));
}

// The bad points are built from a generated key's 65-byte uncompressed point. Flipping the low bit
// of the last y byte moves it off the curve, and only the uncompressed form is accepted.
void EcKeyTest::rejectsBadPublicPoints_data() {
    const auto key = EcKey::generate();
    const QByteArray point = key ? key->publicPoint() : QByteArray();
    QByteArray offCurve = point;
    // Index 64 is the last byte of the 65-byte point.
    offCurve[64] = static_cast<char>(offCurve[64] ^ 0x01);
    // Keeps the prefix byte and x, then sets the prefix to 0x02, which marks a compressed point.
    QByteArray compressed = point.left(33);
    compressed[0] = 0x02;

    QTest::addColumn<QByteArray>("point");
    QTest::newRow("off the curve") << offCurve;
    QTest::newRow("compressed") << compressed;
    QTest::newRow("short") << point.chopped(1);
    QTest::newRow("long") << point + '\0';
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("wrong prefix") << QByteArray(1, '\x06') + point.mid(1);
}

void EcKeyTest::rejectsBadPublicPoints() {
    QFETCH(QByteArray, point);
    QVERIFY(!EcKey::fromPublicPoint(point));
}

// The DER of the private key parses back into a key with the same public key, and the two keys
// verify each other's signatures.
void EcKeyTest::privateDerRoundTrips() {
    const auto key = EcKey::generate();
    QVERIFY(key);
    QCOMPARE(key->publicPoint().size(), 65);
    QVERIFY(EcKey::fromPublicPoint(key->publicPoint()));
    std::optional<EcKey> restored;
    QVERIFY(key->withPrivateDer(
        [&restored](std::span<const std::uint8_t> der) { restored = EcKey::fromPrivateDer(der); }));
    QVERIFY(restored && restored->hasPrivate());
    QVERIFY(restored->samePublicKey(*key));
    const auto signature = restored->signMessage(EcDigest::Sha256, "x");
    QVERIFY(signature && key->verifyMessage(EcDigest::Sha256, "x", *signature));
    // A public-only key refuses to hand out private DER and returns false.
    QVERIFY(!key->publicKey().withPrivateDer([](std::span<const std::uint8_t>) {}));
}

// DER that is one byte short, has a trailing zero byte, or is empty is each rejected.
void EcKeyTest::rejectsBadPrivateDer() {
    const auto key = EcKey::generate();
    QVERIFY(key);
    std::vector<std::uint8_t> der;
    QVERIFY(key->withPrivateDer(
        [&der](std::span<const std::uint8_t> bytes) { der.assign(bytes.begin(), bytes.end()); }));
    QVERIFY(!EcKey::fromPrivateDer(std::span(der).first(der.size() - 1)));
    std::vector<std::uint8_t> trailing = der;
    trailing.push_back(0);
    QVERIFY(!EcKey::fromPrivateDer(trailing));
    QVERIFY(!EcKey::fromPrivateDer({}));
}

// Each side's secret, made from its own key and the other's public key, must match the other
// side's. A public-only key cannot compute one.
void EcKeyTest::sharedSecretAgrees() {
    const auto alice = EcKey::generate();
    const auto bob = EcKey::generate();
    QVERIFY(alice && bob);
    std::array<std::uint8_t, kP256FieldSize> one{};
    std::array<std::uint8_t, kP256FieldSize> two{};
    QVERIFY(alice->sharedSecret(bob->publicKey(), one));
    QVERIFY(bob->sharedSecret(alice->publicKey(), two));
    QCOMPARE(one, two);
    QVERIFY(!alice->publicKey().sharedSecret(*bob, one));
}

QTEST_GUILESS_MAIN(EcKeyTest)
#include "EcKeyTest.moc"
