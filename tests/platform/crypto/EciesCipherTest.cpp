/*
 * Tests `EciesCipher`: it must decrypt fixed cipher texts for a fixed recipient key and round-trip
 * every digest. It must also reject altered, mismatched, short or public-only input, leaving the
 * output buffer zeroed on failure. Cipher texts are a 65-byte ephemeral point, then one byte per
 * plain text byte, then a 16-byte tag. The `decrypt` helper sizes the buffer from `plaintextSize`,
 * fills it with 0xAA and records whether a failure left it all zero.
 */
#include "platform/crypto/EciesCipher.h"

#include <QtTest>
#include <stdexcept>
#include <vector>

using namespace signet;

namespace {

// Recipient key and cipher texts made with Python's cryptography 48 (ECDH on SECP256R1,
// X963KDF with the ephemeral point as shared info, AESGCM under a 16-byte zero nonce); the
// plain text is "123456789012345678901234".
const char* kRecipientDer =
    "308187020100301306072a8648ce3d020106082a8648ce3d030107046d306b02010104201f2e3d4c5b6a79880123456789abcdef"
    "fedcba98765432100f1e2d3c4b5a6978a144034200045e247613ba8ed01ca47ffe036046edfa596517db67d04e7889e2bd3b39"
    "787dda9087d626af7f071353a7fb7219688d3b259b01693f322e87dfe580dee83f0027";
// Set only when the `decrypt` helper fails; `rejectsAlteredCipherText` clears it just before its
// own call.
bool lastFailureWiped = false;

// Every fixed cipher text starts with this point; each data row holds only the remainder.
const char* kEphemeralPoint =
    "04160b0615159ebbdf7fd4b1194d42b2986c6b2cccad799521b8b326292b6419b393a20e124ad2a56ec"
    "ea74f8dae84d8d91d0f5ac4a33f221226d1681cd12552ca";

// Throws rather than returning an optional, because callers pass the key straight to `decrypt`.
EcKey recipientKey() {
    const QByteArray der = QByteArray::fromHex(kRecipientDer);
    auto key = EcKey::fromPrivateDer(std::span(reinterpret_cast<const std::uint8_t*>(der.constData()),
                                               static_cast<std::size_t>(der.size())));
    if (!key) {
        throw std::runtime_error("fixture key does not parse");
    }
    return *key;
}

std::optional<QByteArray> decrypt(const EcKey& key, EcDigest digest, const QByteArray& ciphertext) {
    // Gives nothing for input too short to hold a point and a tag, as checked with 80 bytes below.
    const auto size = EciesCipher::plaintextSize(static_cast<std::size_t>(ciphertext.size()));
    if (!size) {
        return std::nullopt;
    }
    // Filling with 0xAA rather than zero lets a later all-zero check show that the cipher
    // overwrote the buffer.
    std::vector<std::uint8_t> plain(*size, 0xAA);
    if (!EciesCipher::decrypt(plain, key, digest, ciphertext)) {
        lastFailureWiped = std::all_of(plain.begin(), plain.end(), [](std::uint8_t b) { return b == 0; });
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(plain.data()), static_cast<qsizetype>(plain.size()));
}

} // namespace

Q_DECLARE_METATYPE(signet::EcDigest)

class EciesCipherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decryptsKnownCipherText_data();
    void decryptsKnownCipherText();
    void roundTripsEveryDigest_data();
    void roundTripsEveryDigest();
    void rejectsAlteredCipherText_data();
    void rejectsAlteredCipherText();
    void rejectsOtherKeyOrDigest();
    void rejectsShortOrPublicOnlyInput();
};

void EciesCipherTest::decryptsKnownCipherText_data() {
    QTest::addColumn<EcDigest>("digest");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("sha1")
        << EcDigest::Sha1
        << QByteArray("e851c6b61c7548616f0cba06c4bfca1a45c9a49c885ecc65c129c1adce947a26ef5ca330bc46"
                      "0fec");
    QTest::newRow("sha256") << EcDigest::Sha256
                            << QByteArray(
                                   "5a723e3f082cf09f9e7ce93bdb6e4f67dea7ec56b993558b7eb35337a16dfd345cc3c68e"
                                   "f2d8677c");
    QTest::newRow("sha512") << EcDigest::Sha512
                            << QByteArray(
                                   "97c58f0581997de2f29d10df3087c4ce8142c0102980a6f913b5ac156a2d87bf5385951e"
                                   "acca7d17");
}

// Joins the shared ephemeral point and the row's body into one cipher text.
void EciesCipherTest::decryptsKnownCipherText() {
    QFETCH(EcDigest, digest);
    QFETCH(QByteArray, body);
    const QByteArray ciphertext = QByteArray::fromHex(kEphemeralPoint) + QByteArray::fromHex(body);
    QCOMPARE(decrypt(recipientKey(), digest, ciphertext), QByteArray("123456789012345678901234"));
}

// Covers every digest, with plain texts from empty up to 1000 bytes.
void EciesCipherTest::roundTripsEveryDigest_data() {
    QTest::addColumn<EcDigest>("digest");
    QTest::addColumn<QByteArray>("plaintext");
    QTest::newRow("sha1") << EcDigest::Sha1 << QByteArray("rescue");
    QTest::newRow("sha224") << EcDigest::Sha224 << QByteArray(1000, 'x');
    QTest::newRow("sha256") << EcDigest::Sha256 << QByteArray("862304117520983618225402");
    QTest::newRow("sha384") << EcDigest::Sha384 << QByteArray("a");
    QTest::newRow("sha512 empty") << EcDigest::Sha512 << QByteArray();
}

void EciesCipherTest::roundTripsEveryDigest() {
    QFETCH(EcDigest, digest);
    QFETCH(QByteArray, plaintext);
    const auto key = EcKey::generate();
    QVERIFY(key);
    const auto first = EciesCipher::encrypt(key->publicKey(), digest, plaintext);
    const auto second = EciesCipher::encrypt(key->publicKey(), digest, plaintext);
    QVERIFY(first && second);
    // Size is plain text plus 65 + 16, so a 24-byte code encrypts to 105 bytes; the first byte is
    // the uncompressed point prefix 0x04.
    QCOMPARE(first->size(), plaintext.size() + 65 + 16);
    QCOMPARE(static_cast<unsigned char>(first->at(0)), 0x04);
    // A fresh ephemeral key per message: the same text never encrypts alike.
    QVERIFY(first->left(65) != second->left(65));
    QCOMPARE(decrypt(*key, digest, *first), plaintext);
}

// Offsets land on the point prefix, inside the point, in the cipher text and on the tag. For a
// 24-byte text, 65 + 24 + 15 = 104 is the tag's last byte.
void EciesCipherTest::rejectsAlteredCipherText_data() {
    QTest::addColumn<int>("offset");
    QTest::newRow("point prefix") << 0;
    QTest::newRow("ephemeral point") << 30;
    QTest::newRow("cipher text") << 65 + 3;
    QTest::newRow("tag") << 65 + 24 + 15;
}

void EciesCipherTest::rejectsAlteredCipherText() {
    QFETCH(int, offset);
    const auto key = EcKey::generate();
    QVERIFY(key);
    auto ciphertext = EciesCipher::encrypt(*key, EcDigest::Sha256, "123456789012345678901234");
    QVERIFY(ciphertext);
    (*ciphertext)[offset] = static_cast<char>((*ciphertext)[offset] ^ 0x01);
    lastFailureWiped = false;
    QCOMPARE(decrypt(*key, EcDigest::Sha256, *ciphertext), std::nullopt);
    // Fail closed: nothing of a partial decryption is left behind.
    QVERIFY(lastFailureWiped);
}

// A different key, or the right key with a different digest, gives nothing.
void EciesCipherTest::rejectsOtherKeyOrDigest() {
    const auto key = EcKey::generate();
    const auto other = EcKey::generate();
    QVERIFY(key && other);
    const auto ciphertext = EciesCipher::encrypt(*key, EcDigest::Sha256, "secret");
    QVERIFY(ciphertext);
    QCOMPARE(decrypt(*other, EcDigest::Sha256, *ciphertext), std::nullopt);
    QCOMPARE(decrypt(*key, EcDigest::Sha384, *ciphertext), std::nullopt);
}

// Covers input too short to hold a point and a tag, a cipher text one byte short, a public-only
// key, and a buffer of the wrong size.
void EciesCipherTest::rejectsShortOrPublicOnlyInput() {
    const auto key = EcKey::generate();
    QVERIFY(key);
    const auto ciphertext = EciesCipher::encrypt(*key, EcDigest::Sha256, "secret");
    QVERIFY(ciphertext);
    // 80 is one byte under the 65 + 16 = 81 that even an empty plain text needs.
    QCOMPARE(EciesCipher::plaintextSize(80), std::nullopt);
    QCOMPARE(decrypt(*key, EcDigest::Sha256, ciphertext->chopped(1)), std::nullopt);

    // The buffer is the correct six bytes for "secret", so only the public-only key makes this
    // call fail.
    std::vector<std::uint8_t> plain(6, 0xAA);
    QVERIFY(!EciesCipher::decrypt(plain, key->publicKey(), EcDigest::Sha256, *ciphertext));
    // A buffer one byte short is refused, and it is still zeroed.
    std::vector<std::uint8_t> wrongSize(5, 0xAA);
    QVERIFY(!EciesCipher::decrypt(wrongSize, *key, EcDigest::Sha256, *ciphertext));
    QVERIFY(std::all_of(wrongSize.begin(), wrongSize.end(), [](std::uint8_t b) { return b == 0; }));
}

QTEST_GUILESS_MAIN(EciesCipherTest)
#include "EciesCipherTest.moc"
