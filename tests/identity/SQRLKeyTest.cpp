/*
 * Exercises SQRLKey. init accepts a 32-byte secret, and siteKeyString picks the site text from a
 * sqrl link's host and its x parameter. siteKeyPair seeds an Ed25519 pair with the key's HMAC of
 * that text, and sign produces an unpadded base64url Ed25519 signature. The unlock tests chain
 * makePublic, makeServerUnlockKeys, x25519 and signWithUnlockRequestKey to show that the identity
 * unlock key and the server unlock key meet at the verify unlock key. Expected values come from
 * libsodium directly wherever possible, so the class is checked against the library rather than
 * against itself.
 */
#include <QTest>

#include "identity/Codecs.h"
#include "identity/SQRLKey.h"
#include "support/RandomBytes.h"

#include <sodium.h>

using namespace signet;
using signet::testing::randomBytes;

// Registers std::optional<QString> so it can be a test-data column; an empty optional marks a link
// with no site.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// 32 random bytes is the length init accepts, so the dereference holds.
SQRLKey randomKey() {
    return *SQRLKey::init(randomBytes(32));
}

// Returns false instead of failing when the signature doesn't decode, its decoded size isn't 64
// bytes, or the public key isn't 32 bytes, so callers can also assert that a signature does not
// verify.
bool verifies(const QString& signature, const QString& message, const QByteArray& publicKey) {
    const auto bytes = base64URLDecodedData(signature);
    const QByteArray text = message.toUtf8();
    return bytes && bytes->size() == 64 && publicKey.size() == 32 &&
           crypto_sign_ed25519_verify_detached(
               reinterpret_cast<const unsigned char*>(bytes->constData()),
               reinterpret_cast<const unsigned char*>(text.constData()),
               static_cast<unsigned long long>(text.size()),
               reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

// Independent reference for the Ed25519 public key that a 32-byte seed yields; the 64-byte secret
// half is not needed and is zeroed before returning.
QByteArray ed25519PublicFromSeed(const SecureBytes& seed) {
    QByteArray publicKey(32, '\0');
    unsigned char secret[64];
    crypto_sign_ed25519_seed_keypair(reinterpret_cast<unsigned char*>(publicKey.data()), secret, seed.data());
    sodium_memzero(secret, sizeof secret);
    return publicKey;
}

} // namespace

class SQRLKeyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // libsodium must be initialised before any test calls into it.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void initTakesOnlyThirtyTwoBytes_data();
    void initTakesOnlyThirtyTwoBytes();
    void siteKeyString_data();
    void siteKeyString();
    void siteKeyPairIsSeededWithTheHmacOfTheSite();
    void siteKeyPairDependsOnlyOnTheSite();
    void signatureVerifiesWithTheSiteKey();
    void signingWithoutSiteThrows();
    void makePublicFillsShortSecrets();
    void x25519Refusals();
    void unlockKeysMeetForRandomIdentities();
    void unlockRequestSignatureVerifiesWithVUK();
    void unlockRequestRefusesBadSUK_data();
    void unlockRequestRefusesBadSUK();
};

void SQRLKeyTest::initTakesOnlyThirtyTwoBytes_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("made");
    QTest::newRow("31") << 31 << false;
    QTest::newRow("32") << 32 << true;
    QTest::newRow("33") << 33 << false;
    QTest::newRow("0") << 0 << false;
}

void SQRLKeyTest::initTakesOnlyThirtyTwoBytes() {
    QFETCH(int, count);
    QFETCH(bool, made);
    const QByteArray bytes = randomBytes(count);
    const auto key = SQRLKey::init(bytes);
    QCOMPARE(key.has_value(), made);
    if (made) {
        // The key keeps the given bytes unchanged as its secret.
        QCOMPARE(key->secretKey().toUnsecuredByteArray(), bytes);
    }
}

void SQRLKeyTest::siteKeyString_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<QString>>("site");
    using S = std::optional<QString>;
    QTest::newRow("host alone") << "sqrl://example.com/login/sqrl?nut=abc" << S("example.com");
    // x counts characters of the decoded path: x=6 takes "/login" from "/login/sqrl", giving
    // "example.com/login".
    QTest::newRow("x=6") << "sqrl://example.com/login/sqrl?nut=abc&x=6" << S("example.com/login");
    QTest::newRow("x first") << "sqrl://example.com/login/sqrl?x=6&nut=abc" << S("example.com/login");
    QTest::newRow("x=0") << "sqrl://example.com/login/sqrl?nut=abc&x=0" << S("example.com");
    // A value that is not a plain number falls back to the host alone: a leading space, an empty
    // value, no value at all or a value too large to read. A leading plus sign is still read as a
    // number.
    QTest::newRow("x not a number") << "sqrl://example.com/login/sqrl?nut=abc&x=six" << S("example.com");
    QTest::newRow("x with spaces") << "sqrl://example.com/login/sqrl?nut=abc&x=%206" << S("example.com");
    QTest::newRow("x with plus sign")
        << "sqrl://example.com/login/sqrl?nut=abc&x=%2B6" << S("example.com/login");
    QTest::newRow("x empty") << "sqrl://example.com/login/sqrl?nut=abc&x=" << S("example.com");
    QTest::newRow("x without value") << "sqrl://example.com/login/sqrl?nut=abc&x" << S("example.com");
    QTest::newRow("x overflowing") << "sqrl://example.com/p?x=99999999999999999999" << S("example.com");
    // "/login/sqrl" has 11 characters, so x=11 takes all of it and x=12 below reaches past it.
    QTest::newRow("x the whole path") << "sqrl://example.com/login/sqrl?x=11" << S("example.com/login/sqrl");
    // A negative x, or one past the end of the path, gives no site at all, unlike an unreadable x.
    QTest::newRow("x=-1") << "sqrl://example.com/login/sqrl?nut=abc&x=-1" << S();
    QTest::newRow("x beyond the path") << "sqrl://example.com/login/sqrl?nut=abc&x=12" << S();
    // Only the first x counts.
    QTest::newRow("second x ignored") << "sqrl://example.com/login/sqrl?x=6&x=99" << S("example.com/login");
    QTest::newRow("decoded path") << "sqrl://example.com/a%20b/c?x=4" << S("example.com/a b");
    QTest::newRow("port is not part of it") << "sqrl://example.com:8443/login?nut=1" << S("example.com");
    QTest::newRow("no host") << "sqrl:/login?nut=1" << S();
}

void SQRLKeyTest::siteKeyString() {
    QFETCH(QString, link);
    QFETCH(std::optional<QString>, site);
    QCOMPARE(signet::siteKeyString(QUrl(link)), site);
}

void SQRLKeyTest::siteKeyPairIsSeededWithTheHmacOfTheSite() {
    const SQRLKey imk = randomKey();
    const auto pair = imk.siteKeyPair(QUrl("sqrl://example.com/login/sqrl?nut=abc&x=6"));
    QVERIFY(pair.has_value());
    // The seed is the key's HMAC over the site text "example.com/login", which x=6 selects.
    const SecureBytes seed = imk.hmac(QByteArray("example.com/login"));
    QCOMPARE(pair->publicKey, ed25519PublicFromSeed(seed));
    // 64 bytes is libsodium's Ed25519 secret-key size.
    QCOMPARE(pair->secretKey.size(), std::size_t{64});
    QVERIFY(!imk.siteKeyPair(QUrl("sqrl://example.com/login/sqrl?x=-1")).has_value());
}

void SQRLKeyTest::siteKeyPairDependsOnlyOnTheSite() {
    const SQRLKey imk = randomKey();
    const QByteArray base = imk.siteKeyPair(QUrl("sqrl://example.com/login/sqrl?nut=abc&x=6"))->publicKey;
    // The nut, the path beyond x and extra parameters leave the site, and so the key, unchanged.
    // Dropping x, changing the host or using another identity changes it.
    QCOMPARE(imk.siteKeyPair(QUrl("sqrl://example.com/login/sqrl?nut=abc&x=6"))->publicKey, base);
    QCOMPARE(imk.siteKeyPair(QUrl("sqrl://example.com/login/other?nut=zzz&x=6&can=1"))->publicKey, base);
    QVERIFY(imk.siteKeyPair(QUrl("sqrl://example.com/login/sqrl?nut=abc"))->publicKey != base);
    QVERIFY(imk.siteKeyPair(QUrl("sqrl://example.org/login/sqrl?nut=abc&x=6"))->publicKey != base);
    QVERIFY(randomKey().siteKeyPair(QUrl("sqrl://example.com/login/sqrl?nut=abc&x=6"))->publicKey != base);
}

void SQRLKeyTest::signatureVerifiesWithTheSiteKey() {
    const SQRLKey imk = randomKey();
    const QUrl link("sqrl://example.com/sqrl?nut=abc");
    const QString message = "client value and server value";
    const QString signature = imk.sign(link, message);
    // 64 signature bytes in unpadded base64url take ceil(64 × 4 / 3) = 86 characters, drawn only
    // from letters, digits, '-' and '_'.
    QCOMPARE(signature.size(), 86);
    QVERIFY(!signature.contains(u'='));
    for (QChar c : signature) {
        QVERIFY(c.isLetterOrNumber() || c == u'-' || c == u'_');
    }
    const QByteArray publicKey = imk.siteKeyPair(link)->publicKey;
    QVERIFY(verifies(signature, message, publicKey));
    // The same signature fails for a changed message, so verifies does not accept everything.
    QVERIFY(!verifies(signature, message + "!", publicKey));
}

void SQRLKeyTest::signingWithoutSiteThrows() {
    // "/sqrl" has 5 characters, so x=50 leaves no site, and sign throws rather than returning a
    // string.
    try {
        (void)randomKey().sign(QUrl("sqrl://example.com/sqrl?nut=abc&x=50"), "m");
        QFAIL("signed without a site key");
    } catch (const SQRLKeyError& error) {
        QCOMPARE(error.code(), SQRLKeyError::Code::CannotBuildSiteSpecificKeyPair);
    }
}

void SQRLKeyTest::makePublicFillsShortSecrets() {
    const QByteArray sixteen = randomBytes(16);
    // Secrets shorter than 32 bytes are zero-filled at the end: 16 bytes give the same result as
    // those 16 bytes followed by 16 zeros.
    const auto shortForm = SQRLKey::makePublic(sixteen);
    QVERIFY(shortForm.has_value());
    QCOMPARE(shortForm->size(), 32);
    QCOMPARE(*shortForm, *SQRLKey::makePublic(sixteen + QByteArray(16, '\0')));
    const QByteArray secret = randomBytes(32);
    // Bytes after the 32nd are ignored.
    QCOMPARE(*SQRLKey::makePublic(secret + randomBytes(8)), *SQRLKey::makePublic(secret));
    QByteArray expected(32, '\0');
    // The result must equal libsodium's X25519 multiplication by the base point.
    crypto_scalarmult_base(reinterpret_cast<unsigned char*>(expected.data()),
                           reinterpret_cast<const unsigned char*>(secret.constData()));
    QCOMPARE(*SQRLKey::makePublic(secret), expected);
}

void SQRLKeyTest::x25519Refusals() {
    // A 31-byte secret or a 33-byte public key gives no value.
    QVERIFY(!SQRLKey::x25519(randomBytes(31), randomBytes(32)).has_value());
    QVERIFY(!SQRLKey::x25519(randomBytes(32), randomBytes(33)).has_value());
    // The identity point has small order: the product is zero and refused.
    QVERIFY(!SQRLKey::x25519(randomBytes(32), QByteArray(32, '\0')).has_value());
    const QByteArray a = randomBytes(32);
    const QByteArray b = randomBytes(32);
    // Each side's secret with the other's public key gives the same shared value, the property the
    // unlock keys below depend on.
    QCOMPARE(SQRLKey::x25519(a, *SQRLKey::makePublic(b))->toUnsecuredByteArray(),
             SQRLKey::x25519(b, *SQRLKey::makePublic(a))->toUnsecuredByteArray());
}

void SQRLKeyTest::unlockKeysMeetForRandomIdentities() {
    for (int round = 0; round < 20; ++round) {
        // The identity lock key's secret is the public key of the identity unlock key, which lets
        // the server unlock key later be combined with the unlock key's secret.
        const QByteArray iuk = randomBytes(32);
        const SQRLKey ilk = *SQRLKey::init(*SQRLKey::makePublic(iuk));
        const auto keys = ilk.makeServerUnlockKeys();
        QVERIFY(keys.has_value());
        const auto& [suk, vuk] = *keys;
        QCOMPARE(suk.size(), 32);
        QCOMPARE(vuk.size(), 32);
        // x25519 of the unlock key's secret and suk gives a seed whose Ed25519 public key must be
        // vuk; twenty random rounds cover varied keys.
        const auto product = SQRLKey::x25519(iuk, suk);
        QVERIFY(product.has_value());
        QCOMPARE(ed25519PublicFromSeed(*product), vuk);
    }
    const SQRLKey ilk = randomKey();
    // The server unlock key differs between calls, so makeServerUnlockKeys draws fresh randomness
    // each time.
    QVERIFY(ilk.makeServerUnlockKeys()->first != ilk.makeServerUnlockKeys()->first);
}

void SQRLKeyTest::unlockRequestSignatureVerifiesWithVUK() {
    const SQRLKey iuk = randomKey();
    const SQRLKey ilk = *SQRLKey::init(*SQRLKey::makePublic(iuk.secretKey()));
    const auto [suk, vuk] = *ilk.makeServerUnlockKeys();
    // The signature verifies under vuk, the Ed25519 public key of the x25519 product of iuk and
    // suk, so a server holding only vuk can check it.
    const QString signature = iuk.signWithUnlockRequestKey(suk, "unlock request");
    QCOMPARE(signature.size(), 86);
    QVERIFY(verifies(signature, "unlock request", vuk));
    // Another identity's unlock key used with the same suk yields a signature that vuk rejects.
    QVERIFY(!verifies(randomKey().signWithUnlockRequestKey(suk, "unlock request"), "unlock request", vuk));
}

void SQRLKeyTest::unlockRequestRefusesBadSUK_data() {
    QTest::addColumn<QByteArray>("suk");
    QTest::newRow("31 bytes") << QByteArray(31, '\x09');
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("small-order point") << QByteArray(32, '\0');
}

void SQRLKeyTest::unlockRequestRefusesBadSUK() {
    QFETCH(QByteArray, suk);
    try {
        (void)randomKey().signWithUnlockRequestKey(suk, "m");
        QFAIL("signed with a bad server unlock key");
    } catch (const SQRLKeyError& error) {
        // A wrong length, an empty key and a small-order point are all reported with the same
        // code.
        QCOMPARE(error.code(), SQRLKeyError::Code::CannotDeriveSharedSecret);
    }
}

QTEST_GUILESS_MAIN(SQRLKeyTest)
#include "SQRLKeyTest.moc"
