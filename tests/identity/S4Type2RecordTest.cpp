/*
 * Checks the type-2 record, which seals an identity unlock key under a key stretched from a rescue
 * code. The tests cover creation, opening, authentication of the header bytes, the binary layout
 * and the keyed JSON form. initTestCase builds one block and stores it in block_, and every later
 * slot reads or copies that block, so initTestCase has to run first. The binary form is 73 bytes:
 * a 25-byte header that doubles as the additional authenticated data, a 32-byte sealed key and a
 * 16-byte tag.
 */
#include <QJsonDocument>
#include <QTest>

#include "identity/KeyedDecodingError.h"
#include "identity/ProgressIndicator.h"
#include "identity/S4Type2Record.h"
#include "platform/runtime/NotificationCenter.h"
#include "S4Fixtures.h"

using namespace signet;
using namespace signet::testing;

namespace {

// Twenty-four digits. The rows of decryptWithAnotherText alter this text in small ways to show
// that only this exact text opens the block.
const QString rescueCode = QStringLiteral("246813579024681357902468");

} // namespace

class S4Type2RecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decryptWithTheRescueCode();
    void decryptWithAnotherText_data();
    void decryptWithAnotherText();
    void everySealedByteIsAuthenticated();
    void blocksDoNotShareSalt();
    void damagedIterationCount_data();
    void damagedIterationCount();
    void binaryRoundTrip();
    void keyedRecord();
    void keyedRecordWithoutIterationCount();

private:
    // Filled once by initTestCase and shared by every slot. Tests that change a record work on a
    // copy, so block_ stays openable for the slots that run after them.
    std::optional<S4Type2Record> block_;
};

void S4Type2RecordTest::initTestCase() {
    // Declared before create is called so that it is in place to record the progress text that
    // create posts.
    const ProgressTexts progress;
    block_ = S4Type2Record::create(rescueCode, {}, jumpingClock());
    // If creation fails, initTestCase fails and QtTest skips every other slot, so no slot
    // dereferences an empty block_.
    QVERIFY(block_);
    QCOMPARE(progress.texts(), QStringList{"Expanding Rescue Code"});
    // 73 = 25 header bytes + 32 sealed key bytes + 16 tag bytes, the layout that binaryRoundTrip
    // reads back.
    QCOMPARE(block_->length, 73);
    QCOMPARE(block_->type, 2);
    QCOMPARE(block_->scryptLogNFactor, 9);
    // These stretching parameters are stored in the block. damagedIterationCount shows that
    // changing the stored count stops the block from opening.
    QCOMPARE(block_->scryptIterationCount, 1);
}

void S4Type2RecordTest::decryptWithTheRescueCode() {
    const auto first = block_->decrypt(rescueCode);
    QVERIFY(first);
    // 32 bytes, the same size as the sealed key field in the binary form.
    QCOMPARE(first->secretKey().size(), std::size_t{32});
    // The IUK is stored sealed, never in plain.
    QVERIFY(block_->encryptedIdentityUnlockKey.bytes().toUnsecuredByteArray() !=
            first->secretKey().toUnsecuredByteArray());
    // A new block holds a new IUK.
    const auto other = S4Type2Record::create(rescueCode, {}, jumpingClock());
    QVERIFY(other);
    const auto otherKey = other->decrypt(rescueCode);
    QVERIFY(otherKey);
    QVERIFY(!otherKey->secretKey().equals(first->secretKey()));
}

void S4Type2RecordTest::decryptWithAnotherText_data() {
    QTest::addColumn<QString>("code");
    // One row changes the last digit, one is the empty string, and one has the right digits split
    // into groups by spaces. The last row shows that decrypt does not strip spaces.
    QTest::newRow("one digit off") << "246813579024681357902469";
    QTest::newRow("empty") << "";
    QTest::newRow("with spaces") << "2468 1357 9024 6813 5790 2468";
}

void S4Type2RecordTest::decryptWithAnotherText() {
    QFETCH(QString, code);
    QVERIFY(!block_->decrypt(code));
}

void S4Type2RecordTest::everySealedByteIsAuthenticated() {
    const auto bytes = block_->exportBinary();
    QVERIFY(bytes);
    QCOMPARE(bytes->size(), 73);
    // Control check: the bytes as exported must open. Any failure inside the loop then comes from
    // the flipped byte alone.
    QVERIFY(S4Type2Record(*bytes).decrypt(rescueCode));
    // One byte of each field after the reader's four: the salt, the log-N factor (authenticated
    // though the stretching ignores it), both ends of the sealed key and of the tag. Each opening
    // costs a stretch, so the iteration count is covered by damagedIterationCount.
    for (const int i : {4, 20, 25, 56, 57, 72}) {
        QByteArray damaged = *bytes;
        // XOR with 0x10 flips exactly one bit, so the byte always differs from its original value.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x10);
        // The index is the failure message, so a failure names the byte that was accepted.
        QVERIFY2(!S4Type2Record(damaged).decrypt(rescueCode), qPrintable(QString::number(i)));
    }
}

void S4Type2RecordTest::blocksDoNotShareSalt() {
    // With the fixed zero IV a shared salt would repeat the AES-GCM key and IV.
    const auto other = S4Type2Record::create(rescueCode, {}, jumpingClock());
    QVERIFY(other);
    QVERIFY(other->scryptRandomSalt.string() != block_->scryptRandomSalt.string());
    QVERIFY(other->encryptedIdentityUnlockKey.string() != block_->encryptedIdentityUnlockKey.string());
}

void S4Type2RecordTest::damagedIterationCount_data() {
    QTest::addColumn<qint64>("count");
    QTest::newRow("0") << qint64{0};
    QTest::newRow("-1") << qint64{-1};
    QTest::newRow("2") << qint64{2};
    // 1 << 32 = 4294967296, whose low 32 bits are all zero. The count must not be cut to 32 bits
    // when it is used.
    QTest::newRow("wider than 32 bits") << (qint64{1} << 32);
}

void S4Type2RecordTest::damagedIterationCount() {
    QFETCH(qint64, count);
    // Copied so that the shared block_ keeps its count of 1 for later slots.
    S4Type2Record record = *block_;
    record.scryptIterationCount = count;
    QVERIFY(!record.decrypt(rescueCode));
}

void S4Type2RecordTest::binaryRoundTrip() {
    const QByteArray bytes = type2Bytes();
    const S4Type2Record record(bytes);
    QCOMPARE(record.exportBinary(), std::optional<QByteArray>(bytes));
    // The 25 header bytes are the four reader bytes, 16 salt bytes, the log-N byte at offset 20
    // and the four bytes from 21 to 24.
    QCOMPARE(record.aad(), std::optional<QByteArray>(bytes.left(25)));
    // Hex fields match the lower-case output of QByteArray::toHex.
    QCOMPARE(record.scryptRandomSalt.string(), bytes.mid(4, 16).toHex());
    QCOMPARE(record.scryptLogNFactor, static_cast<unsigned char>(bytes[20]));
    QCOMPARE(record.encryptedIdentityUnlockKey.string(), bytes.mid(25, 32).toHex());
    QCOMPARE(record.verificationTag.string(), bytes.mid(57).toHex());
}

void S4Type2RecordTest::keyedRecord() {
    const QJsonObject object = block_->toJson();
    // QJsonObject::keys returns the keys sorted, so this list is alphabetical rather than in field
    // order.
    QCOMPARE(object.keys(), (QStringList{"encryptedIdentityUnlockKey", "length", "scryptIterationCount",
                                         "scryptLogNFactor", "scryptRandomSalt", "type", "verificationTag"}));
    // The object is written out as JSON text and parsed again, so the check also covers what
    // survives a text round trip.
    const S4Type2Record decoded =
        S4Type2Record::fromJson(QJsonDocument::fromJson(QJsonDocument(object).toJson()).object());
    QCOMPARE(decoded, *block_);
    QVERIFY(decoded.decrypt(rescueCode));

    // The stored length and type are not read: the block is always 73 bytes of type 2.
    QJsonObject odd = object;
    odd.insert("length", 99);
    odd.insert("type", 7);
    const S4Type2Record fixed = S4Type2Record::fromJson(odd);
    QCOMPARE(fixed.length, 73);
    QCOMPARE(fixed.type, 2);
    QCOMPARE(fixed.toJson().value("length").toInt(), 73);
    QCOMPARE(fixed.toJson().value("type").toInt(), 2);
    // With both keys removed the object still decodes to a record equal to block_, so length and
    // type are optional in the keyed form.
    odd.remove("length");
    odd.remove("type");
    QCOMPARE(S4Type2Record::fromJson(odd), *block_);

    // A hex text that is not hex decodes but is never written as a block.
    odd.insert("verificationTag", QJsonObject{{"string", "not hex"}});
    const S4Type2Record damaged = S4Type2Record::fromJson(odd);
    QCOMPARE(damaged.verificationTag.string(), QStringLiteral("not hex"));
    QVERIFY(!damaged.exportBinary());
    QVERIFY(!damaged.decrypt(rescueCode));
}

void S4Type2RecordTest::keyedRecordWithoutIterationCount() {
    QJsonObject object = block_->toJson();
    // Unlike length and type, the iteration count is required: fromJson throws KeyedDecodingError
    // naming the missing key.
    object.remove("scryptIterationCount");
    try {
        (void)S4Type2Record::fromJson(object);
        QFAIL("decoded without an iteration count");
    } catch (const KeyedDecodingError& e) {
        QCOMPARE(e.code(), KeyedDecodingError::Code::KeyNotFound);
        QCOMPARE(e.key(), QStringLiteral("scryptIterationCount"));
    }
}

QTEST_GUILESS_MAIN(S4Type2RecordTest)
#include "S4Type2RecordTest.moc"
