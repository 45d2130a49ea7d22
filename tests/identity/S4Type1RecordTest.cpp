/*
 * Tests the type-1 block: creation from a 32-byte unlock key and a password, its fixed 125-byte
 * layout, sealing of the keys under the developed password, re-sealing, and the keyed (JSON) form.
 * createBlock installs a developed-password cache callback to catch the stretched key that create
 * produces, so later checks can open the block without repeating the stretch. The tests expect
 * decryption to fail whenever the developed password, the stored header fields or any byte from
 * offset 6 on changes, and expect out-of-range values to block both the additional data and the
 * export.
 */
#include <QJsonDocument>
#include <QtEndian>
#include <QTest>

#include "identity/Digests.h"
#include "identity/KeyedDecodingError.h"
#include "identity/ProgressIndicator.h"
#include "identity/S4Type1Record.h"
#include "identity/SQRLKey.h"
#include "platform/runtime/Logger.h"
#include "platform/runtime/NotificationCenter.h"
#include "S4Fixtures.h"

using namespace signet;
using namespace signet::testing;

namespace {

// A fixed 32-byte identity unlock key, the size create requires.
const QByteArray identityUnlockKey =
    QByteArray::fromHex("8f0e6b4a1c2d3e4f5061728394a5b6c7d8e9fa0b1c2d3e4f5061728394a5b6c7");

// A new block and the developed password it is sealed under, caught through the cache.
struct Created {
    S4Type1Record record;
    // The stretched password, copied out of the cache callback, that opens the block.
    SecureBytes developedPassword;
};

std::optional<Created> createBlock(const QString& password = QStringLiteral("hunter2")) {
    SecureBytes developed;
    // The callback captures developed by reference, so it is cleared before the function returns.
    testing::useDevelopedPasswordCache(
        [&](const SecureBytes& key, const TkProgress::Ptr&) { developed = key.clone(); });
    // true asks create to hand the developed password to the cache.
    auto record = S4Type1Record::create(identityUnlockKey, password, true, {}, jumpingClock());
    testing::useDevelopedPasswordCache({});
    if (!record) {
        return std::nullopt;
    }
    return Created{std::move(*record), std::move(developed)};
}

} // namespace

class S4Type1RecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void creation();
    void creationNotifiesAndCachesOnlyWhenAsked();
    void blocksDoNotShareSaltOrIV();
    void creationRefusesAnUnlockKeyOfTheWrongSize();
    void everySealedByteIsAuthenticated();
    void wrongDevelopedPassword();
    void binaryRoundTrip();
    void reSealing();
    void failedSealLeavesNoPlainKey();
    void storeKeysRefusesWrongSizes();
    void keyedRecordRoundTrip();
    void keyedRecordCases_data();
    void keyedRecordCases();
    void damagedKeyedRecordIsNotWritten();
};

void S4Type1RecordTest::creation() {
    const auto created = createBlock();
    QVERIFY(created);
    const S4Type1Record& record = created->record;
    // A new block gets length 125, header length 45, option flags 0x01F3, a log N factor of 9 and
    // one stretch iteration.
    QCOMPARE(record.length, 125);
    QCOMPARE(record.type, 1);
    QCOMPARE(record.partLength, 45);
    QCOMPARE(record.optionFlags, 0x01F3);
    QCOMPARE(record.hintLength, 4);
    QCOMPARE(record.passwordVerifyTime, 5);
    QCOMPARE(record.idleTimeout(), 15);
    QCOMPARE(record.scryptLogNFactor(), 9);
    QCOMPARE(record.scryptIterationCount, 1);

    // The cached key is the stretch of the password with the stored salt and count.
    const auto developed =
        EnScrypt::forIterations(1, QByteArray("hunter2"), record.scryptRandomSalt.bytes(), 512, 256, 1);
    // 512 is 2 to the power of the stored factor 9, with r of 256 and p of 1.
    QVERIFY(developed);
    QVERIFY(developed->equals(created->developedPassword));

    const auto plain = record.decrypt(created->developedPassword);
    QVERIFY(plain);
    // 64 bytes: the 32-byte master key, enHash of the unlock key, then the 32-byte public lock
    // key.
    QCOMPARE(plain->size(), std::size_t{64});
    const auto imk = enHash(identityUnlockKey, 16);
    const auto ilk = SQRLKey::makePublic(identityUnlockKey);
    QVERIFY(imk && ilk);
    QCOMPARE(plain->toUnsecuredByteArray().left(32), imk->toUnsecuredByteArray());
    QCOMPARE(plain->toUnsecuredByteArray().mid(32), *ilk);
    // The stored key fields hold cipher text, never the plain keys.
    QVERIFY(record.keyBytes().toUnsecuredByteArray() != plain->toUnsecuredByteArray());
    QVERIFY(record.encryptedIdentityMasterKey.string() != imk->toUnsecuredByteArray().toHex());
}

void S4Type1RecordTest::creationNotifiesAndCachesOnlyWhenAsked() {
    const ProgressTexts progress;
    int calls = 0;
    testing::useDevelopedPasswordCache([&](const SecureBytes&, const TkProgress::Ptr&) { ++calls; });
    // With false, the cache is not called even though a callback is installed.
    QVERIFY(S4Type1Record::create(identityUnlockKey, QStringLiteral("pw"), false, {}, jumpingClock()));
    QCOMPARE(calls, 0);
    QVERIFY(S4Type1Record::create(identityUnlockKey, QStringLiteral("pw"), true, {}, jumpingClock()));
    QCOMPARE(calls, 1);
    testing::useDevelopedPasswordCache({});
    // Without an installed cache, creation goes on.
    QVERIFY(S4Type1Record::create(identityUnlockKey, QStringLiteral("pw"), true, {}, jumpingClock()));
    // Three creations, three texts: each create reports its stretch, with or without caching.
    QCOMPARE(progress.texts(), QStringList(3, QStringLiteral("Expanding Password")));
}

void S4Type1RecordTest::blocksDoNotShareSaltOrIV() {
    const auto first = createBlock();
    const auto second = createBlock();
    QVERIFY(first && second);
    // Each creation draws a new salt and a new IV.
    QVERIFY(first->record.scryptRandomSalt.string() != second->record.scryptRandomSalt.string());
    QVERIFY(first->record.aesgcmIV.string() != second->record.aesgcmIV.string());
}

void S4Type1RecordTest::creationRefusesAnUnlockKeyOfTheWrongSize() {
    // A 31-byte or empty key is refused with an empty optional, not an exception.
    QVERIFY(
        !S4Type1Record::create(identityUnlockKey.left(31), QStringLiteral("pw"), false, {}, jumpingClock()));
    QVERIFY(!S4Type1Record::create(QByteArray(), QStringLiteral("pw"), false, {}, jumpingClock()));
}

void S4Type1RecordTest::everySealedByteIsAuthenticated() {
    const auto created = createBlock();
    QVERIFY(created);
    const auto bytes = created->record.exportBinary();
    QVERIFY(bytes);
    // The unchanged export must open before the damaged copies are tried.
    QVERIFY(S4Type1Record(*bytes).decrypt(created->developedPassword));
    // Bytes 0 to 5 are checked by the reader; every other byte (IV, salt, settings that play no
    // part in the stretching, keys, tag) must break the seal.
    for (qsizetype i = 6; i < bytes->size(); ++i) {
        QByteArray damaged = *bytes;
        // Bit 0 of each byte is flipped; bytes 0 to 5 are left alone because the reader would
        // throw on them.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x01);
        QVERIFY2(!S4Type1Record(damaged).decrypt(created->developedPassword), qPrintable(QString::number(i)));
    }
}

void S4Type1RecordTest::wrongDevelopedPassword() {
    const auto created = createBlock();
    QVERIFY(created);
    SecureBytes wrong = created->developedPassword.clone();
    // Flipping the top bit of one byte is enough; a zero key and an empty key also fail without
    // throwing.
    wrong[0] ^= 0x80;
    QVERIFY(!created->record.decrypt(wrong));
    QVERIFY(!created->record.decrypt(QByteArray(32, '\0')));
    QVERIFY(!created->record.decrypt(QByteArray()));
}

void S4Type1RecordTest::binaryRoundTrip() {
    const QByteArray bytes = type1Bytes();
    const S4Type1Record record(bytes);
    QCOMPARE(record.exportBinary(), std::optional<QByteArray>(bytes));
    // The additional data is the first 45 bytes, the header length; the sealed keys are bytes 45
    // to 108 and the tag bytes 109 to 124.
    QCOMPARE(record.aad(), std::optional<QByteArray>(bytes.left(45)));
    QCOMPARE(record.keyBytes().toUnsecuredByteArray(), bytes.mid(45, 64));
    const char* raw = bytes.constData();
    // Multi-byte fields are little-endian: log N at 34, the iteration count at 35 to 38, option
    // flags at 39 to 40, hint length at 41, verify time at 42 and idle timeout at 43 to 44.
    QCOMPARE(record.scryptLogNFactor(), static_cast<unsigned char>(raw[34]));
    QCOMPARE(record.scryptIterationCount, qFromLittleEndian<quint32>(raw + 35));
    QCOMPARE(record.optionFlags, qFromLittleEndian<quint16>(raw + 39));
    QCOMPARE(record.hintLength, static_cast<unsigned char>(raw[41]));
    QCOMPARE(record.passwordVerifyTime, static_cast<unsigned char>(raw[42]));
    QCOMPARE(record.idleTimeout(), qFromLittleEndian<quint16>(raw + 43));
    QCOMPARE(record.verificationTag.string(), bytes.mid(109).toHex());
}

void S4Type1RecordTest::reSealing() {
    auto created = createBlock();
    QVERIFY(created);
    S4Type1Record record = created->record;
    const auto plain = record.decrypt(created->developedPassword);
    QVERIFY(plain);
    // decryptInPlace puts the plain keys into the key fields and keeps the IV.
    QVERIFY(record.decryptInPlace(created->developedPassword));
    QCOMPARE(record.keyBytes().toUnsecuredByteArray(), plain->toUnsecuredByteArray());
    QCOMPARE(record.aesgcmIV, created->record.aesgcmIV);

    const QByteArray newKey(32, '\x42');
    const QString oldIV = record.aesgcmIV.string();
    // The hint length is changed before sealing; the block still opens afterwards, so seal uses
    // the current header fields.
    record.hintLength = 7;
    QVERIFY(record.seal(newKey));
    QVERIFY(record.aesgcmIV.string() != oldIV);
    const auto reopened = record.decrypt(newKey);
    QVERIFY(reopened);
    QVERIFY(reopened->equals(*plain));
    // The old developed password no longer opens the block.
    QVERIFY(!record.decrypt(created->developedPassword));
    // A default block has nothing to open.
    QVERIFY(!S4Type1Record().decryptInPlace(newKey));
}

void S4Type1RecordTest::failedSealLeavesNoPlainKey() {
    auto created = createBlock();
    QVERIFY(created);
    S4Type1Record record = created->record;
    QVERIFY(record.decryptInPlace(created->developedPassword));
    // A key AES-256 cannot take makes the sealing fail.
    QVERIFY(!record.seal(QByteArray(5, '\x01')));
    // A failed seal empties both key fields instead of leaving the plain keys in them, and export
    // then refuses the block.
    QVERIFY(record.encryptedIdentityMasterKey.isEmpty());
    QVERIFY(record.encryptedIdentityLockKey.isEmpty());
    QVERIFY(!record.exportBinary());
}

void S4Type1RecordTest::storeKeysRefusesWrongSizes() {
    S4Type1Record record(type1Bytes());
    // The sizes must be 64 for the keys, 12 for the IV and 16 for the tag; one byte short in any
    // of them is refused.
    QVERIFY(!record.storeKeys(QByteArray(63, 'k'), QByteArray(12, 'i'), QByteArray(16, 't')));
    QVERIFY(!record.storeKeys(QByteArray(64, 'k'), QByteArray(12, 'i'), QByteArray(15, 't')));
    QVERIFY(!record.storeKeys(QByteArray(64, 'k'), QByteArray(11, 'i'), QByteArray(16, 't')));
    QVERIFY(record.storeKeys(QByteArray(64, 'k'), QByteArray(12, 'i'), QByteArray(16, 't')));
    // The 64 bytes are split between the two 32-byte key fields.
    QCOMPARE(record.encryptedIdentityLockKey.string(), QByteArray(32, 'k').toHex());
    QCOMPARE(record.aesgcmIV.string(), QByteArray(12, 'i').toHex());
    QCOMPARE(record.verificationTag.string(), QByteArray(16, 't').toHex());
}

void S4Type1RecordTest::keyedRecordRoundTrip() {
    const S4Type1Record record(type1Bytes());
    const QJsonObject object = record.toJson();
    // Fourteen keys; hex fields are objects with a single "string" member, while numbers stay JSON
    // numbers.
    QCOMPARE(object.size(), 14);
    QCOMPARE(object.value("aesgcmIV").toObject().keys(), QStringList{"string"});
    QCOMPARE(object.value("optionFlags").toInteger(), record.optionFlags);
    const S4Type1Record decoded =
        S4Type1Record::fromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object());
    QCOMPARE(decoded, record);
    QCOMPARE(decoded.exportBinary(), std::optional<QByteArray>(type1Bytes()));
}

void S4Type1RecordTest::keyedRecordCases_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("expected");
    // Undefined marks a row that removes the key instead of setting it.
    const QJsonValue remove(QJsonValue::Undefined);
    QTest::newRow("no idleTimeout") << "idleTimeout" << remove << "KeyNotFound";
    QTest::newRow("no verificationTag") << "verificationTag" << remove << "KeyNotFound";
    QTest::newRow("no length") << "length" << remove << "KeyNotFound";
    QTest::newRow("number as text") << "hintLength" << QJsonValue("4") << "TypeMismatch";
    // Numbers must be whole JSON numbers, and hex values objects with a "string" member.
    QTest::newRow("fraction") << "scryptIterationCount" << QJsonValue(1.5) << "TypeMismatch";
    QTest::newRow("hex value as text") << "aesgcmIV" << QJsonValue("00") << "TypeMismatch";
    QTest::newRow("hex value without string")
        << "aesgcmIV" << QJsonValue(QJsonObject{{"other", "00"}}) << "TypeMismatch";
    // fromJson does not check values: a length of 99 and non-hex salt text are kept as given.
    QTest::newRow("length 99 is kept") << "length" << QJsonValue(99) << "length=99";
    QTest::newRow("hex text taken unchecked")
        << "scryptRandomSalt" << QJsonValue(QJsonObject{{"string", "zz"}}) << "salt=zz";
}

void S4Type1RecordTest::keyedRecordCases() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QJsonObject object = S4Type1Record(type1Bytes()).toJson();
    if (value.isUndefined()) {
        object.remove(key);
    } else {
        object.insert(key, value);
    }
    QString result;
    try {
        const S4Type1Record record = S4Type1Record::fromJson(object);
        result = key == u"length" ? QStringLiteral("length=%1").arg(record.length)
                                  : QStringLiteral("salt=") + record.scryptRandomSalt.string();
    } catch (const KeyedDecodingError& e) {
        // The error names the offending key.
        QCOMPARE(e.key(), key);
        result = e.code() == KeyedDecodingError::Code::KeyNotFound ? "KeyNotFound" : "TypeMismatch";
    }
    QCOMPARE(result, expected);
}

void S4Type1RecordTest::damagedKeyedRecordIsNotWritten() {
    const auto created = createBlock();
    QVERIFY(created);
    // A length of 99 is part of the additional data: the block no longer opens.
    QJsonObject object = created->record.toJson();
    object.insert("length", 99);
    const S4Type1Record lengthened = S4Type1Record::fromJson(object);
    // The length is written little-endian into the first two bytes of the additional data, and 99
    // is 0x63.
    QCOMPARE(lengthened.aad()->left(2), QByteArray("\x63\x00", 2));
    QVERIFY(!lengthened.decrypt(created->developedPassword));

    // Values that do not fit their width are never cut to it.
    for (const auto& [key, value] : {std::pair{"optionFlags", 65536},
                                     {"hintLength", 256},
                                     {"idleTimeout", -1},
                                     {"scryptLogNFactor", 300},
                                     {"passwordVerifyTime", 1000}}) {
        // Each value falls outside its field's width: above 65535 or negative for the two-byte
        // fields, above 255 for the one-byte fields.
        QJsonObject wide = created->record.toJson();
        wide.insert(key, value);
        const S4Type1Record record = S4Type1Record::fromJson(wide);
        // No additional data can be built, so there is neither an export nor a decryption.
        QVERIFY2(!record.aad(), key);
        QVERIFY2(!record.exportBinary(), key);
        QVERIFY2(!record.decrypt(created->developedPassword), key);
    }
}

QTEST_GUILESS_MAIN(S4Type1RecordTest)
#include "S4Type1RecordTest.moc"
