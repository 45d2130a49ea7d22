/*
 * Checks the type-3 record, which seals a list of 32-byte previous identity keys under the
 * identity master key with AES-GCM and carries an edition number. Fixtures build sealed blocks of
 * one to four keys. The tests open those blocks, alter single bytes and header fields, sweep every
 * 16-bit length value, write records with zero keys and with too many keys, and decode the keyed
 * JSON form, including members that are missing or of the wrong type. Unlike in the type-2 record,
 * the type is read from JSON as stored, and the length field must equal the block's own size.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "identity/KeyedDecodingError.h"
#include "identity/S4Type3Record.h"
#include "S4Fixtures.h"

using namespace signet;
using namespace signet::testing;

namespace {

// The master key for every sealed fixture. decrypt passes a different 32-byte array to show that
// only this key opens the blocks.
const QByteArray identityMasterKey(32, '\x11');

// count keys of 32 bytes each. This is the plain text the sealed fixtures must open to.
QByteArray previousKeys(int count) {
    return pattern(32 * count, 9);
}

} // namespace

class S4Type3RecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decrypt_data();
    void decrypt();
    void alteredBlocksDoNotOpen();
    void lengthFieldMustBeTheBlockSize();
    void binaryRoundTrip();
    void anyKeyCountIsWritten();
    void keyedRecord();
    void keyedRecordRequiresEveryKey_data();
    void keyedRecordRequiresEveryKey();
};

void S4Type3RecordTest::decrypt_data() {
    QTest::addColumn<int>("count");
    for (int count = 1; count <= 4; ++count) {
        QTest::addRow("%d keys", count) << count;
    }
}

void S4Type3RecordTest::decrypt() {
    QFETCH(int, count);
    const S4Type3Record record(sealedType3Bytes(identityMasterKey, previousKeys(count), 5));
    QCOMPARE(static_cast<int>(record.previousIdentites.size()), count);
    QCOMPARE(record.edition, 5);
    // Twelve IV bytes written as 24 hex digits, all zero.
    QCOMPARE(record.aesgcmIV.string(), QString(24, u'0'));
    const auto plain = record.decrypt(identityMasterKey);
    QVERIFY(plain);
    QCOMPARE(plain->toUnsecuredByteArray(), previousKeys(count));
    QVERIFY(!record.decrypt(QByteArray(32, '\x12')));
}

void S4Type3RecordTest::alteredBlocksDoNotOpen() {
    const QByteArray bytes = sealedType3Bytes(identityMasterKey, previousKeys(2), 5);
    // Altering the length field makes the constructor throw, as lengthFieldMustBeTheBlockSize
    // shows. The loop therefore starts at 4, and every byte from there to the end of the tag must
    // make decrypt fail.
    for (qsizetype i = 4; i < bytes.size(); ++i) {
        QByteArray damaged = bytes;
        damaged[i] = static_cast<char>(damaged[i] ^ 0x04);
        QVERIFY2(!S4Type3Record(damaged).decrypt(identityMasterKey), qPrintable(QString::number(i)));
    }
    S4Type3Record record(bytes);
    // Edition and type are changed in the decoded record rather than in the bytes. decrypt must
    // still fail, so the header it authenticates is rebuilt from these fields.
    record.edition = 6;
    QVERIFY(!record.decrypt(identityMasterKey));
    record.edition = 5;
    record.type = 4;
    QVERIFY(!record.decrypt(identityMasterKey));
}

void S4Type3RecordTest::lengthFieldMustBeTheBlockSize() {
    // Every value but the block's own size is refused, the other accepted sizes included.
    for (int count = 1; count <= 4; ++count) {
        QByteArray bytes = sealedType3Bytes(identityMasterKey, previousKeys(count), 5);
        int accepted = 0;
        // Sweeps all 65536 values of the 16-bit length field at offset 0.
        for (int field = 0; field <= 0xFFFF; ++field) {
            putU16(bytes, 0, field);
            try {
                (void)S4Type3Record(bytes);
                // Reached only when the constructor did not throw. The value must then equal the
                // real size, for example 6 + 32 + 16 = 54 for one key.
                QCOMPARE(field, static_cast<int>(bytes.size()));
                ++accepted;
            } catch (const S4Type3Record::ImportError& error) {
                QCOMPARE(error.code(), S4Type3Record::ImportError::Code::LenthFieldInvalid);
            }
        }
        QCOMPARE(accepted, 1);
    }
}

void S4Type3RecordTest::binaryRoundTrip() {
    for (int count = 1; count <= 4; ++count) {
        const QByteArray bytes = type3Bytes(count);
        const S4Type3Record record(bytes);
        QCOMPARE(record.exportBinary(), std::optional<QByteArray>(bytes));
        // The keys follow a 6-byte header, and the tag takes the last 16 bytes.
        QCOMPARE(record.keyBytes(), bytes.mid(6, 32 * count));
        QCOMPARE(record.verificationTag.string(), bytes.right(16).toHex());
    }
}

void S4Type3RecordTest::anyKeyCountIsWritten() {
    S4Type3Record record(type3Bytes(1));
    // A record with no keys still exports, as just the header and the tag.
    record.previousIdentites.clear();
    const auto empty = record.exportBinary();
    QVERIFY(empty);
    // The leading length field holds 22 = 6 header bytes + 16 tag bytes.
    QCOMPARE(*empty, QByteArray("\x16\x00\x03\x00\x07\x00", 6) + type3Bytes(1).right(16));
    while (record.previousIdentites.size() < 5) {
        record.previousIdentites.push_back(S4Type3Record(type3Bytes(1)).previousIdentites.front());
    }
    // Five keys, one more than the fixtures build, give 22 + 160 = 182 bytes.
    QCOMPARE(record.exportBinary()->size(), 22 + 5 * 32);
    // A length that does not fit 16 bits is never cut to it.
    record.previousIdentites.resize(2048, record.previousIdentites.front());
    QVERIFY(!record.aad());
    QVERIFY(!record.exportBinary());
}

void S4Type3RecordTest::keyedRecord() {
    const S4Type3Record record(sealedType3Bytes(identityMasterKey, previousKeys(3), 5));
    const QJsonObject object = record.toJson();
    // The keyed form has no length key. exportBinary derives the length from the number of keys.
    QCOMPARE(object.keys(),
             (QStringList{"aesgcmIV", "edition", "previousIdentites", "type", "verificationTag"}));
    QCOMPARE(object.value("previousIdentites").toArray().size(), 3);
    const S4Type3Record decoded =
        S4Type3Record::fromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object());
    QCOMPARE(decoded, record);
    QVERIFY(decoded.decrypt(identityMasterKey));

    // The type is taken as stored, and then authenticated like the rest of the header.
    QJsonObject retyped = object;
    retyped.insert("type", 9);
    QCOMPARE(S4Type3Record::fromJson(retyped).type, 9);
    QVERIFY(!S4Type3Record::fromJson(retyped).decrypt(identityMasterKey));

    QJsonObject empty = object;
    // An empty list is a valid value and decodes to no keys, whereas a missing member throws.
    empty.insert("previousIdentites", QJsonArray());
    QVERIFY(S4Type3Record::fromJson(empty).previousIdentites.empty());
}

void S4Type3RecordTest::keyedRecordRequiresEveryKey_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    // An undefined value marks rows that remove the key instead of setting it.
    const QJsonValue remove(QJsonValue::Undefined);
    for (const char* key : {"type", "edition", "previousIdentites", "aesgcmIV", "verificationTag"}) {
        QTest::addRow("no %s", key) << QString::fromLatin1(key) << remove;
    }
    // The remaining rows keep the key but give it the wrong JSON shape: an object instead of a
    // list, a list entry without a string member, and the edition as text.
    QTest::newRow("keys not a list") << "previousIdentites" << QJsonValue(QJsonObject{{"string", "00"}});
    QTest::newRow("a key without string") << "previousIdentites" << QJsonValue(QJsonArray{QJsonObject{}});
    QTest::newRow("edition as text") << "edition" << QJsonValue("5");
}

void S4Type3RecordTest::keyedRecordRequiresEveryKey() {
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QJsonObject object = S4Type3Record(type3Bytes(2)).toJson();
    if (value.isUndefined()) {
        object.remove(key);
    } else {
        object.insert(key, value);
    }
    try {
        (void)S4Type3Record::fromJson(object);
        QFAIL("decoded a damaged record");
    } catch (const KeyedDecodingError& e) {
        // Only the key name is checked, so missing and mistyped members share this one check.
        QCOMPARE(e.key(), key);
    }
}

QTEST_GUILESS_MAIN(S4Type3RecordTest)
#include "S4Type3RecordTest.moc"
