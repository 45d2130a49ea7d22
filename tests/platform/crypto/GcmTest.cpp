/*
 * Checks the AES-GCM routines from Gcm.h against published known answers, and checks the key
 * lengths gcm_setkey accepts and the argument combinations gcm_crypt_and_tag refuses. It also
 * checks that a failed open wipes its output, that short tags are prefixes of full ones, and what
 * state gcm_zero_ctx leaves. Each slot keys its own gcm_context through the local Context wrapper,
 * which starts the context at all zero bytes and zeroes it again on destruction. gcm_initialize
 * must succeed once, in initTestCase, before any slot uses the routines.
 */
#include <QTest>

#include "platform/crypto/Gcm.h"

#include <cstring>

using namespace signet;

namespace {

// Views a Qt byte array as the unsigned byte pointer the GCM routines take, without copying.
const std::uint8_t* u8(const QByteArray& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.constData());
}

// The non-const overload goes through data(), which detaches a shared QByteArray, so output
// written through it lands only in this array.
std::uint8_t* u8(QByteArray& bytes) {
    return reinterpret_cast<std::uint8_t*>(bytes.data());
}

// Keeps one test's context blank before gcm_setkey and zeroes it with gcm_zero_ctx on every way
// out of the test, including a failed QCOMPARE.
struct Context {
    Context() { std::memset(&ctx, 0, sizeof ctx); }
    ~Context() { gcm_zero_ctx(&ctx); }
    gcm_context ctx;
};

} // namespace

class GcmTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // If this fails, QtTest runs none of the other slots, so each of them may assume
    // gcm_initialize returned 0.
    void initTestCase() { QCOMPARE(gcm_initialize(), 0); }
    void knownAnswers_data();
    void knownAnswers();
    void keySizes_data();
    void keySizes();
    void refusedCalls();
    void failedOpenWipesTheOutput();
    void shorterTagsArePrefixes();
    void zeroedContextIsUnkeyed();
};

void GcmTest::knownAnswers_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plainText");
    QTest::addColumn<QByteArray>("cipherText");
    QTest::addColumn<QByteArray>("tag");
    // Test cases 1, 2 and 14 of McGrew and Viega, "The Galois/Counter Mode of Operation" (zero IV, no AAD).
    QTest::newRow("1: AES-128, empty") << QByteArray(16, '\0') << QByteArray() << QByteArray()
                                       << QByteArray::fromHex("58e2fccefa7e3061367f1d57a4e7455a");
    QTest::newRow("2: AES-128, zero block") << QByteArray(16, '\0') << QByteArray(16, '\0')
                                            << QByteArray::fromHex("0388dace60b6a392f328c2b971b2fe78")
                                            << QByteArray::fromHex("ab6e47d42cec13bdf53a67b21257bddf");
    QTest::newRow("14: AES-256, zero block") << QByteArray(32, '\0') << QByteArray(16, '\0')
                                             << QByteArray::fromHex("cea7403d4d606b6e074ec5d3baf39d18")
                                             << QByteArray::fromHex("d0d1c8a799996bf0265b98b5d48ab919");
}

// Encrypts under a 12-byte zero IV with no additional data, then compares hex forms so a mismatch
// prints readably. Finally it decrypts the expected ciphertext under the expected tag back to the
// plaintext. For row 1 both buffers are empty with length 0 and only the tag carries information.
void GcmTest::knownAnswers() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plainText);
    QFETCH(QByteArray, cipherText);
    QFETCH(QByteArray, tag);
    const QByteArray iv(12, '\0');
    Context c;
    QCOMPARE(gcm_setkey(&c.ctx, u8(key), static_cast<std::uint32_t>(key.size())), 0);
    QByteArray out(plainText.size(), '\0');
    QByteArray outTag(16, '\0');
    QCOMPARE(gcm_crypt_and_tag(&c.ctx, GCM_ENCRYPT, u8(iv), 12, nullptr, 0, u8(plainText), u8(out),
                               static_cast<std::size_t>(plainText.size()), u8(outTag), 16),
             0);
    QCOMPARE(out.toHex(), cipherText.toHex());
    QCOMPARE(outTag.toHex(), tag.toHex());
    QByteArray back(cipherText.size(), '\0');
    QCOMPARE(gcm_auth_decrypt(&c.ctx, u8(iv), 12, nullptr, 0, u8(cipherText), u8(back),
                              static_cast<std::size_t>(cipherText.size()), u8(tag), 16),
             0);
    QCOMPARE(back, plainText);
}

void GcmTest::keySizes_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("accepted");
    // Sizes around each AES key length; only 16, 24 and 32 bytes are expected to pass.
    for (int size : {0, 15, 16, 24, 31, 32, 33, 64}) {
        QTest::addRow("%d bytes", size) << size << (size == 16 || size == 24 || size == 32);
    }
}

void GcmTest::keySizes() {
    QFETCH(int, size);
    QFETCH(bool, accepted);
    // The buffer holds 64 bytes, the largest size tried, so gcm_setkey never reads past it
    // whatever length it is told.
    const QByteArray key(64, '\x07');
    Context c;
    QCOMPARE(gcm_setkey(&c.ctx, u8(key), static_cast<std::uint32_t>(size)) == 0, accepted);
}

void GcmTest::refusedCalls() {
    const QByteArray key(32, '\x01');
    const QByteArray iv(12, '\x02');
    const QByteArray input(8, '\x03');
    QByteArray out(8, '\0');
    QByteArray tag(16, '\0');
    Context c;
    QVERIFY(gcm_setkey(nullptr, u8(key), 32) != 0);
    QVERIFY(gcm_setkey(&c.ctx, nullptr, 32) != 0);
    QCOMPARE(gcm_setkey(&c.ctx, u8(key), 32), 0);
    auto seal = [&](int mode, std::size_t ivLength, std::size_t tagLength) {
        return gcm_crypt_and_tag(&c.ctx, mode, u8(iv), ivLength, nullptr, 0, u8(input), u8(out), 8, u8(tag),
                                 tagLength);
    };
    QCOMPARE(seal(GCM_ENCRYPT, 12, 16), 0);
    QVERIFY(seal(0, 12, 16) != 0);
    QVERIFY(seal(GCM_ENCRYPT, 0, 16) != 0);
    // Tag lengths of 3 and 17 bytes are refused, while 12 and 16 are accepted elsewhere in this
    // file.
    QVERIFY(seal(GCM_ENCRYPT, 12, 3) != 0);
    QVERIFY(seal(GCM_ENCRYPT, 12, 17) != 0);
    // A null additional-data pointer is accepted only with length 0; claiming 5 bytes behind it is
    // refused.
    QVERIFY(gcm_crypt_and_tag(&c.ctx, GCM_ENCRYPT, u8(iv), 12, nullptr, 5, u8(input), u8(out), 8, u8(tag),
                              16) != 0);
}

void GcmTest::failedOpenWipesTheOutput() {
    const QByteArray key(32, '\x01');
    const QByteArray iv(12, '\x02');
    const QByteArray aad("header");
    const QByteArray plainText(40, '\x5a');
    QByteArray cipherText(40, '\0');
    QByteArray tag(16, '\0');
    Context c;
    QCOMPARE(gcm_setkey(&c.ctx, u8(key), 32), 0);
    QCOMPARE(gcm_crypt_and_tag(&c.ctx, GCM_ENCRYPT, u8(iv), 12, u8(aad), 6, u8(plainText), u8(cipherText), 40,
                               u8(tag), 16),
             0);
    // Flips the top bit of the last tag byte, so the first 15 tag bytes stay genuine.
    tag[15] = static_cast<char>(tag[15] ^ 0x80);
    // Prefilled with 0xaa so a refused open that zeroes the buffer can be told apart from one that
    // leaves it untouched.
    QByteArray out(40, '\xaa');
    QVERIFY(gcm_auth_decrypt(&c.ctx, u8(iv), 12, u8(aad), 6, u8(cipherText), u8(out), 40, u8(tag), 16) != 0);
    QCOMPARE(out, QByteArray(40, '\0'));
    out.fill('\xaa');
    // With a 2-byte tag the bytes compared are still genuine, so this refusal comes from the tag
    // length alone, and the output must be wiped all the same.
    QVERIFY(gcm_auth_decrypt(&c.ctx, u8(iv), 12, u8(aad), 6, u8(cipherText), u8(out), 40, u8(tag), 2) != 0);
    QCOMPARE(out, QByteArray(40, '\0'));
}

void GcmTest::shorterTagsArePrefixes() {
    const QByteArray key(32, '\x01');
    const QByteArray iv(12, '\x02');
    const QByteArray input(8, '\x03');
    QByteArray out(8, '\0');
    QByteArray full(16, '\0');
    QByteArray shortTag(12, '\0');
    Context c;
    QCOMPARE(gcm_setkey(&c.ctx, u8(key), 32), 0);
    QCOMPARE(
        gcm_crypt_and_tag(&c.ctx, GCM_ENCRYPT, u8(iv), 12, nullptr, 0, u8(input), u8(out), 8, u8(full), 16),
        0);
    QCOMPARE(gcm_crypt_and_tag(&c.ctx, GCM_ENCRYPT, u8(iv), 12, nullptr, 0, u8(input), u8(out), 8,
                               u8(shortTag), 12),
             0);
    // The 12-byte tag must equal the first 12 bytes of the 16-byte tag for the same key, IV and
    // input.
    QCOMPARE(shortTag, full.left(12));
}

void GcmTest::zeroedContextIsUnkeyed() {
    const QByteArray key(32, '\x01');
    const QByteArray iv(12, '\x02');
    QByteArray tag(16, '\0');
    Context c;
    QCOMPARE(gcm_setkey(&c.ctx, u8(key), 32), 0);
    gcm_zero_ctx(&c.ctx);
    const QByteArray raw(reinterpret_cast<const char*>(&c.ctx), sizeof c.ctx);
    // Every one of the sizeof c.ctx bytes must be zero after gcm_zero_ctx.
    QCOMPARE(raw, QByteArray(sizeof c.ctx, '\0'));
    // A zeroed context must refuse even an empty message, so zeroing leaves no usable key behind.
    QVERIFY(gcm_crypt_and_tag(&c.ctx, GCM_ENCRYPT, u8(iv), 12, nullptr, 0, nullptr, nullptr, 0, u8(tag),
                              16) != 0);
}

QTEST_GUILESS_MAIN(GcmTest)
#include "GcmTest.moc"
