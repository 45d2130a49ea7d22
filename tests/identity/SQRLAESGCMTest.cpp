/*
 * Checks the AES-GCM helpers, which seal and open byte arrays with a 32-byte key, a 12-byte IV and
 * additional authenticated data. Each helper returns an optional that is empty on failure. Results
 * are compared with known-answer vectors and, where the CPU supports it, with libsodium's
 * AES-256-GCM. Further tests cover round trips, one-bit changes to each input, tags that are too
 * short or too long, bad key and IV sizes, random versus given IVs, what the helpers log, and
 * calls from several threads at once. initTestCase initialises libsodium, whose random bytes
 * several tests use.
 */
#include <QTest>

#include "identity/SQRLAESGCM.h"

#include "platform/runtime/Logger.h"

#include <sodium.h>
#include <thread>
#include <vector>

using namespace signet;

namespace {

// A fixed 32-byte key, used by vector row 16 and by the tests that need a valid key.
const QByteArray key32 =
    QByteArray::fromHex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");

// Takes the array by value, so the caller's copy is left unchanged. XOR with 0x01 flips only the
// lowest bit.
QByteArray flipped(QByteArray bytes, qsizetype index) {
    bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
    return bytes;
}

} // namespace

class SQRLAESGCMTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // sodium_init returns 0 on first success, 1 if already initialised, and -1 on failure.
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void knownAnswers_data();
    void knownAnswers();
    void agreesWithLibsodium();
    void roundTrip_data();
    void roundTrip();
    void tamperingFails_data();
    void tamperingFails();
    void tagMustBeSixteenBytes_data();
    void tagMustBeSixteenBytes();
    void badKeysGiveNothing();
    void randomIVs();
    void givenIVIsDeterministic();
    void logsWithoutDetail();
    void runsOnSeveralThreads();
};

void SQRLAESGCMTest::knownAnswers_data() {
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("iv");
    QTest::addColumn<QByteArray>("aad");
    QTest::addColumn<QByteArray>("plainText");
    QTest::addColumn<QByteArray>("cipherText");
    QTest::addColumn<QByteArray>("tag");
    // Test cases 13, 14 and 16 of McGrew and Viega, "The Galois/Counter Mode of Operation".
    QTest::newRow("13: empty") << QByteArray(32, '\0') << QByteArray(12, '\0') << QByteArray() << QByteArray()
                               << QByteArray() << QByteArray::fromHex("530f8afbc74536b9a963b4f1c4cb738b");
    QTest::newRow("14: one zero block")
        << QByteArray(32, '\0') << QByteArray(12, '\0') << QByteArray() << QByteArray(16, '\0')
        << QByteArray::fromHex("cea7403d4d606b6e074ec5d3baf39d18")
        << QByteArray::fromHex("d0d1c8a799996bf0265b98b5d48ab919");
    // The only row with AAD (20 bytes). Its plain text is 60 bytes, three full blocks plus 12
    // bytes, so it also covers a final partial block.
    QTest::newRow("16: with AAD") << key32 << QByteArray::fromHex("cafebabefacedbaddecaf888")
                                  << QByteArray::fromHex("feedfacedeadbeeffeedfacedeadbeefabaddad2")
                                  << QByteArray::fromHex(
                                         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                                         "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39")
                                  << QByteArray::fromHex(
                                         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                                         "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662")
                                  << QByteArray::fromHex("76fc6ece0f4e1768cddf8853bb2d551b");
}

void SQRLAESGCMTest::knownAnswers() {
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, iv);
    QFETCH(QByteArray, aad);
    QFETCH(QByteArray, plainText);
    QFETCH(QByteArray, cipherText);
    QFETCH(QByteArray, tag);
    // An explicit IV through ByteView makes the output fixed. Without one, the helper draws a
    // random IV, as randomIVs shows.
    const auto sealed = aesgcmEncrypt(plainText, key, aad, ByteView(iv));
    QVERIFY(sealed.has_value());
    // Compared as hex so that a failure prints readable values.
    QCOMPARE(sealed->cipherText.toHex(), cipherText.toHex());
    QCOMPARE(sealed->tag.toHex(), tag.toHex());
    QCOMPARE(sealed->iv, iv);
    // Opens the vector's own cipher text and tag, not the helper's output, so decryption is
    // checked on its own.
    const auto opened = aesgcmDecrypt(cipherText, key, aad, iv, tag);
    QVERIFY(opened.has_value());
    QCOMPARE(opened->toUnsecuredByteArray(), plainText);
}

void SQRLAESGCMTest::agreesWithLibsodium() {
    if (crypto_aead_aes256gcm_is_available() == 0) {
        QSKIP("libsodium's AES-256-GCM needs AES-NI");
    }
    // Lengths 0, 1, 15 and 100 are not whole 16-byte blocks, while 32 and 64 are.
    for (int length : {0, 1, 15, 32, 64, 100}) {
        QByteArray key(32, '\0');
        QByteArray iv(12, '\0');
        QByteArray plainText(length, '\0');
        // The repeat count is length mod 7: lengths 0, 1, 15, 32, 64 and 100 give 0, 1, 1, 4, 1
        // and 2 copies of the six-byte header.
        const QByteArray aad = QByteArray("header").repeated(length % 7);
        randombytes_buf(key.data(), 32);
        randombytes_buf(iv.data(), 12);
        randombytes_buf(plainText.data(), static_cast<std::size_t>(length));
        // libsodium writes the cipher text followed by the 16-byte tag into one buffer of length +
        // 16 bytes.
        QByteArray combined(length + 16, '\0');
        unsigned long long combinedLength = 0;
        // The nsec argument is not used by this construction and is passed as null.
        crypto_aead_aes256gcm_encrypt(reinterpret_cast<unsigned char*>(combined.data()), &combinedLength,
                                      reinterpret_cast<const unsigned char*>(plainText.constData()),
                                      static_cast<unsigned long long>(length),
                                      reinterpret_cast<const unsigned char*>(aad.constData()),
                                      static_cast<unsigned long long>(aad.size()), nullptr,
                                      reinterpret_cast<const unsigned char*>(iv.constData()),
                                      reinterpret_cast<const unsigned char*>(key.constData()));
        const auto sealed = aesgcmEncrypt(plainText, key, aad, ByteView(iv));
        QVERIFY(sealed.has_value());
        // The helper's two parts, joined in order, must match libsodium's buffer byte for byte.
        QCOMPARE(sealed->cipherText + sealed->tag, combined);
    }
}

void SQRLAESGCMTest::roundTrip_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("aad");
    QTest::newRow("nothing") << 0 << QByteArray();
    QTest::newRow("a key") << 32 << QByteArray(45, 'h');
    QTest::newRow("a key pair") << 64 << QByteArray(45, 'h');
    // 17 bytes is one full block plus one byte, which covers a last partial block.
    QTest::newRow("no aad") << 17 << QByteArray();
}

void SQRLAESGCMTest::roundTrip() {
    QFETCH(int, length);
    QFETCH(QByteArray, aad);
    QByteArray plainText(length, '\0');
    randombytes_buf(plainText.data(), static_cast<std::size_t>(length));
    const auto sealed = aesgcmEncrypt(plainText, key32, aad, ByteView(QByteArray(12, '\x09')));
    QVERIFY(sealed.has_value());
    // GCM adds no padding, so the cipher text is as long as the plain text and the tag is 16
    // bytes.
    QCOMPARE(sealed->cipherText.size(), length);
    QCOMPARE(sealed->tag.size(), 16);
    // Opens with the IV returned in sealed->iv, the IV passed in above.
    const auto opened = aesgcmDecrypt(sealed->cipherText, key32, aad, sealed->iv, sealed->tag);
    QVERIFY(opened.has_value());
    QCOMPARE(opened->toUnsecuredByteArray(), plainText);
}

void SQRLAESGCMTest::tamperingFails_data() {
    QTest::addColumn<QString>("part");
    QTest::addColumn<qsizetype>("index");
    for (const char* part : {"key", "aad", "iv", "cipherText", "tag"}) {
        QTest::addRow("%s first byte", part) << QString::fromLatin1(part) << qsizetype(0);
        // -1 stands for the last index of whichever input the row alters.
        QTest::addRow("%s last byte", part) << QString::fromLatin1(part) << qsizetype(-1);
    }
}

void SQRLAESGCMTest::tamperingFails() {
    QFETCH(QString, part);
    QFETCH(qsizetype, index);
    const QByteArray aad("sqrldata header");
    // No IV is given, so the helper picks one, which is read back from sealed->iv.
    const auto sealed = aesgcmEncrypt(QByteArray(64, '\x42'), key32, aad);
    QVERIFY(sealed.has_value());
    QByteArray key = key32;
    QByteArray a = aad;
    QByteArray iv = sealed->iv;
    QByteArray cipherText = sealed->cipherText;
    QByteArray tag = sealed->tag;
    // Binds a reference to the one copy this row alters. Any other part name falls through to
    // cipherText.
    QByteArray& target = part == "key"   ? key
                         : part == "aad" ? a
                         : part == "iv"  ? iv
                         : part == "tag" ? tag
                                         : cipherText;
    // An index of -1 resolves to size() - 1, the last byte.
    target = flipped(target, index < 0 ? target.size() - 1 : index);
    QVERIFY(!aesgcmDecrypt(cipherText, key, a, iv, tag).has_value());
}

void SQRLAESGCMTest::tagMustBeSixteenBytes_data() {
    QTest::addColumn<int>("cut");
    // cut is the number of bytes dropped from the 16-byte tag: 16 leaves it empty, 4 leaves 12
    // bytes and 1 leaves 15.
    QTest::newRow("empty, as from a damaged hex field") << 16;
    QTest::newRow("12 bytes") << 4;
    QTest::newRow("15 bytes") << 1;
}

void SQRLAESGCMTest::tagMustBeSixteenBytes() {
    QFETCH(int, cut);
    const auto sealed = aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"));
    QVERIFY(sealed.has_value());
    // A shortened tag is a prefix of the right one, and must still be refused.
    QVERIFY(!aesgcmDecrypt(sealed->cipherText, key32, QByteArray("h"), sealed->iv, sealed->tag.left(16 - cut))
                 .has_value());
    // A 17-byte tag, the right tag plus one extra byte, must also be refused, here through the
    // key-first SQRLAESGCM::decrypt entry point.
    QVERIFY(!SQRLAESGCM::decrypt(key32, sealed->cipherText, QByteArray("h"), sealed->iv, sealed->tag + "x")
                 .has_value());
}

void SQRLAESGCMTest::badKeysGiveNothing() {
    // An empty key, a 31-byte key and an empty given IV each make encryption return an empty
    // optional.
    QVERIFY(!aesgcmEncrypt(QByteArray(32, '\x01'), QByteArray(), QByteArray("h")).has_value());
    QVERIFY(!aesgcmEncrypt(QByteArray(32, '\x01'), QByteArray(31, 'k'), QByteArray("h")).has_value());
    QVERIFY(
        !aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"), ByteView(QByteArray())).has_value());
    // A well-formed seal, so the two checks below test only decrypt's refusal of a bad key and a
    // bad IV.
    const auto sealed = aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"));
    QVERIFY(sealed.has_value());
    QVERIFY(!aesgcmDecrypt(sealed->cipherText, QByteArray(), QByteArray("h"), sealed->iv, sealed->tag)
                 .has_value());
    QVERIFY(
        !aesgcmDecrypt(sealed->cipherText, key32, QByteArray("h"), QByteArray(), sealed->tag).has_value());
}

void SQRLAESGCMTest::randomIVs() {
    const auto a = aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"));
    const auto b = aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"));
    QVERIFY(a.has_value() && b.has_value());
    QCOMPARE(a->iv.size(), 12);
    // Two calls without an IV draw different IVs, so the same key and plain text seal to different
    // cipher texts.
    QVERIFY(a->iv != b->iv);
    QVERIFY(a->cipherText != b->cipherText);
    // The second result still opens with its own IV.
    QVERIFY(aesgcmDecrypt(b->cipherText, key32, QByteArray("h"), b->iv, b->tag).has_value());
}

void SQRLAESGCMTest::givenIVIsDeterministic() {
    const QByteArray zeroIV(12, '\0');
    const auto a = aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"), ByteView(zeroIV));
    const auto b = aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h"), ByteView(zeroIV));
    QVERIFY(a.has_value() && b.has_value());
    // With the same IV, key, AAD and plain text, the output is identical, and the given IV comes
    // back unchanged.
    QCOMPARE(a->cipherText, b->cipherText);
    QCOMPARE(a->tag, b->tag);
    QCOMPARE(a->iv, zeroIV);
}

void SQRLAESGCMTest::logsWithoutDetail() {
    {
        // The inner scope ends this capture before the environment variable is set, so it sees
        // only default logging.
        LogCapture capture;
        QVERIFY(aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h")).has_value());
        // A made-up IV and tag make this open fail, so a failure message is logged.
        QVERIFY(!aesgcmDecrypt(QByteArray(32, '\x01'), key32, QByteArray("h"), QByteArray(12, '\0'),
                               QByteArray(16, '\0'))
                     .has_value());
        // By default, messages show the <private> marker in place of detail, and the failure text
        // does not appear.
        QVERIFY(capture.contains("<private>"));
        QVERIFY(!capture.contains("Decryption FAIL"));
    }
    // SIGNET_LOG_PRIVATE=1 lets the detailed messages through. It is unset again before the checks
    // so that later tests run with default logging.
    qputenv("SIGNET_LOG_PRIVATE", "1");
    LogCapture capture;
    QVERIFY(aesgcmEncrypt(QByteArray(32, '\x01'), key32, QByteArray("h")).has_value());
    QVERIFY(!aesgcmDecrypt(QByteArray(32, '\x01'), key32, QByteArray("h"), QByteArray(12, '\0'),
                           QByteArray(16, '\0'))
                 .has_value());
    qunsetenv("SIGNET_LOG_PRIVATE");
    QVERIFY(capture.contains("Encrytion Success"));
    QVERIFY(capture.contains("Decryption FAIL"));
}

void SQRLAESGCMTest::runsOnSeveralThreads() {
    std::vector<std::thread> threads;
    // One counter per thread, each written only by its own thread, so no lock is needed before the
    // joins.
    std::vector<int> failures(8, 0);
    for (int t = 0; t < 8; ++t) {
        // failures is captured by reference, which stays valid because every thread is joined
        // before the function returns.
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 50; ++i) {
                // Each thread seals bytes equal to its own number, so a mix-up between threads
                // would show as a wrong opened text.
                const QByteArray plainText(32, static_cast<char>(t));
                const auto sealed = aesgcmEncrypt(plainText, key32, QByteArray("h"));
                // A failed seal gives nullopt here, so it is counted as a failure instead of being
                // dereferenced.
                const auto opened = sealed ? aesgcmDecrypt(sealed->cipherText, key32, QByteArray("h"),
                                                           sealed->iv, sealed->tag)
                                           : std::nullopt;
                if (!opened || opened->toUnsecuredByteArray() != plainText) {
                    ++failures[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Comparing the whole vector makes a failure show which thread lost round trips.
    QCOMPARE(failures, std::vector<int>(8, 0));
}

QTEST_GUILESS_MAIN(SQRLAESGCMTest)
#include "SQRLAESGCMTest.moc"
