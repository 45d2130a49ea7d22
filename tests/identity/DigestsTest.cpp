/*
 * Checks the digest helpers against fixed vectors and against libsodium's own calls. sha256 and
 * hmacSha256 are compared with known values, and HMAC under a random key is compared with
 * crypto_auth_hmacsha256. enHash is rebuilt step by step from repeated SHA-256. Every result
 * arrives as SecureBytes and goes through plain before comparison. initTestCase must run first so
 * libsodium is initialised before any hashing or randombytes_buf call.
 */
#include <QTest>

#include "identity/Digests.h"

#include <sodium.h>

using namespace signet;

namespace {

// Unwraps SecureBytes into plain bytes so QCOMPARE can compare them and print them on failure.
QByteArray plain(const SecureBytes& bytes) {
    return bytes.toUnsecuredByteArray();
}

// Hashes and unwraps in one step; the enHash test builds its expected chain by applying this
// repeatedly.
QByteArray sha(const QByteArray& bytes) {
    return plain(*signet::sha256(bytes));
}

} // namespace

class DigestsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // sodium_init returns 0 on first success and 1 if libsodium is already initialised, so >= 0
    // accepts both.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void sha256_data();
    void sha256();
    void hmac_data();
    void hmac();
    void hmacWithIdentityKeyMatchesOneShot();
    void enHashChain_data();
    void enHashChain();
    void enHashEdges();
};

void DigestsTest::sha256_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    // FIPS 180-4 examples.
    QTest::newRow("abc") << QByteArray("abc")
                         << QByteArray::fromHex(
                                "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // A zero-length input must hash like any other input rather than be refused.
    QTest::newRow("empty") << QByteArray()
                           << QByteArray::fromHex(
                                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

void DigestsTest::sha256() {
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    QCOMPARE(sha(input), digest);
}

void DigestsTest::hmac_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("mac");
    // RFC 4231 test cases 1 and 2.
    QTest::newRow("case 1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                            << QByteArray::fromHex(
                                   "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QTest::newRow("case 2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                            << QByteArray::fromHex(
                                   "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

void DigestsTest::hmac() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, mac);
    QCOMPARE(plain(hmacSha256(message, key)), mac);
}

void DigestsTest::hmacWithIdentityKeyMatchesOneShot() {
    // A random key of crypto_auth_hmacsha256_KEYBYTES bytes makes the comparison hold for keys the
    // test did not choose.
    QByteArray key(crypto_auth_hmacsha256_KEYBYTES, '\0');
    randombytes_buf(key.data(), static_cast<std::size_t>(key.size()));
    const QByteArray message("www.example.com/login");
    QByteArray expected(crypto_auth_hmacsha256_BYTES, '\0');
    // libsodium's one-shot HMAC reads exactly KEYBYTES of key, which is why the key was sized to
    // that constant.
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char*>(expected.data()),
                           reinterpret_cast<const unsigned char*>(message.constData()),
                           static_cast<unsigned long long>(message.size()),
                           reinterpret_cast<const unsigned char*>(key.constData()));
    QCOMPARE(plain(hmacSha256(message, key)), expected);
}

void DigestsTest::enHashChain_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("32 bytes") << QByteArray(32, '\x5a');
    QTest::newRow("odd length") << QByteArray("seven b");
}

void DigestsTest::enHashChain() {
    QFETCH(QByteArray, input);
    // The XOR of the chained digests, computed the long way.
    QByteArray expected(32, '\0');
    QByteArray value = input;
    // Running XOR: after step count, expected holds sha(input) ^ sha(sha(input)) ^ … over count
    // applications, and enHash(input, count) must match it for every count from 1 to 16.
    for (int count = 1; count <= 16; ++count) {
        value = sha(value);
        for (int i = 0; i < 32; ++i) {
            expected[i] = static_cast<char>(expected[i] ^ value[i]);
        }
        const auto result = enHash(input, count);
        QVERIFY(result.has_value());
        QCOMPARE(plain(*result), expected);
    }
    // Spot checks written without the loop: one iteration is plain SHA-256, and two are the XOR of
    // the first two chained digests.
    QCOMPARE(plain(*enHash(input, 1)), sha(input));
    QByteArray two = sha(input);
    const QByteArray second = sha(two);
    for (int i = 0; i < 32; ++i) {
        two[i] = static_cast<char>(two[i] ^ second[i]);
    }
    QCOMPARE(plain(*enHash(input, 2)), two);
    // Two calls with the same input must give the same bytes, so no per-call randomness enters the
    // result.
    QCOMPARE(plain(*enHash(input, 16)), plain(*enHash(input, 16)));
}

void DigestsTest::enHashEdges() {
    // A count of zero gives 32 zero bytes, the XOR of no digests, while a negative count gives no
    // value.
    QCOMPARE(plain(*enHash(QByteArray("x"), 0)), QByteArray(32, '\0'));
    QVERIFY(!enHash(QByteArray("x"), -1).has_value());
    // The result is 32 bytes even for empty input.
    QCOMPARE(enHash(QByteArray(), 16)->size(), std::size_t{32});
}

QTEST_GUILESS_MAIN(DigestsTest)
#include "DigestsTest.moc"
