/*
 * Tests the fixed-size hex value types ed25519key, AESGCMIV and AESGCMAuthTag. Built from bytes,
 * each type must accept only its own byte count and render lowercase hex that decodes back to
 * those bytes. HexStringValue::validate must report its errors in a fixed order. The JSON form is
 * an object with a single "string" member, and fromJson accepts whatever text that member holds.
 * Copies must keep their own bytes. make routes each type's construction through one function and
 * turns a thrown HexStringError into its code, so data rows can name the expected outcome.
 */
#include <QTest>

#include "identity/Codecs.h"
#include "identity/HexStringValue.h"

#include <functional>
#include <QJsonDocument>
#include <variant>

using namespace signet;

// Registered so the error code can serve as a QTest data column.
Q_DECLARE_METATYPE(HexStringError::Code)

namespace {

// Makes a value of the named type from bytes and gives its text, or the validation error.
std::variant<QString, HexStringError::Code> make(const QString& type, const QByteArray& bytes) {
    // Any type name other than the first two falls through to AESGCMAuthTag.
    try {
        if (type == "ed25519key") {
            return ed25519key(bytes).string();
        }
        if (type == "AESGCMIV") {
            return AESGCMIV(bytes).string();
        }
        return AESGCMAuthTag(bytes).string();
    } catch (const HexStringError& error) {
        return error.code();
    }
}

} // namespace

class HexStringValueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fromBytes_data();
    void fromBytes();
    void validationOrder_data();
    void validationOrder();
    void keyedRecordForm();
    void keyedRecordTakesAnyText();
    void keyedRecordWithoutStringFails();
    void copiesAreIndependent();
};

void HexStringValueTest::fromBytes_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<HexStringError::Code>("error");
    // Rows that expect success still need an error value; InvalidHexString fills that column there
    // and is not checked.
    const auto none = HexStringError::Code::InvalidHexString;
    const auto size = HexStringError::Code::InvalidSize;
    QTest::newRow("key 32") << "ed25519key" << 32 << true << none;
    QTest::newRow("key 31") << "ed25519key" << 31 << false << size;
    QTest::newRow("key 33") << "ed25519key" << 33 << false << size;
    // Zero bytes fail as InvalidHexString rather than InvalidSize, matching the empty-text row in
    // validationOrder.
    QTest::newRow("key none") << "ed25519key" << 0 << false << none;
    QTest::newRow("iv 12") << "AESGCMIV" << 12 << true << none;
    QTest::newRow("iv 16") << "AESGCMIV" << 16 << false << size;
    QTest::newRow("iv none") << "AESGCMIV" << 0 << false << none;
    QTest::newRow("tag 16") << "AESGCMAuthTag" << 16 << true << none;
    QTest::newRow("tag 12") << "AESGCMAuthTag" << 12 << false << size;
    QTest::newRow("tag 32") << "AESGCMAuthTag" << 32 << false << size;
}

void HexStringValueTest::fromBytes() {
    QFETCH(QString, type);
    QFETCH(int, count);
    QFETCH(bool, valid);
    QFETCH(HexStringError::Code, error);
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        // Bytes from 0xa0 upward make every byte's first hex digit a letter, so the lowercase
        // check has letters to test.
        bytes.append(static_cast<char>(0xa0 + i));
    }
    const auto result = make(type, bytes);
    if (valid) {
        QVERIFY(std::holds_alternative<QString>(result));
        const QString text = std::get<QString>(result);
        // Two hex characters per byte: 32 bytes give 64 characters.
        QCOMPARE(text.size(), count * 2);
        QCOMPARE(text, text.toLower());
        QCOMPARE(hexDecodedData(text), bytes);
    } else {
        QVERIFY(std::holds_alternative<HexStringError::Code>(result));
        QCOMPARE(std::get<HexStringError::Code>(result), error);
    }
}

void HexStringValueTest::validationOrder_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<HexStringError::Code>("error");
    // The checks run in this order: no hex digit at all, then odd length, then size. "abcd" is
    // valid hex of even length but shorter than ed25519key::textLength.
    QTest::newRow("no hex digit") << "zzzz" << HexStringError::Code::InvalidHexString;
    QTest::newRow("empty") << "" << HexStringError::Code::InvalidHexString;
    QTest::newRow("odd") << "abc" << HexStringError::Code::InvalidLength;
    QTest::newRow("even but short") << "abcd" << HexStringError::Code::InvalidSize;
}

void HexStringValueTest::validationOrder() {
    QFETCH(QString, text);
    QFETCH(HexStringError::Code, error);
    try {
        HexStringValue::validate(text, ed25519key::textLength);
        QFAIL("validation passed");
    } catch (const HexStringError& thrown) {
        QCOMPARE(thrown.code(), error);
    }
    // 64 zero characters must pass without throwing, which pins the accepted length at exactly 64.
    HexStringValue::validate(QString(64, u'0'), ed25519key::textLength);
}

void HexStringValueTest::keyedRecordForm() {
    const AESGCMIV iv(QByteArray(12, '\0'));
    // 12 zero bytes render as 24 zero characters.
    QCOMPARE(iv.string(), QString(24, u'0'));
    const QJsonObject json = iv.toJson();
    QCOMPARE(json.keys(), QStringList{"string"});
    QCOMPARE(json.value("string").toString(), QString(24, u'0'));

    const auto back = AESGCMIV::fromJson(json);
    QVERIFY(back.has_value());
    QVERIFY(*back == iv);
    QCOMPARE(back->bytes().toUnsecuredByteArray(), QByteArray(12, '\0'));
}

void HexStringValueTest::keyedRecordTakesAnyText() {
    // fromJson keeps the text as given without validating it; non-hex text yields empty bytes.
    const auto key = ed25519key::fromJson(QJsonDocument::fromJson(R"({"string":"zz"})").object());
    QVERIFY(key.has_value());
    QCOMPARE(key->string(), "zz");
    QVERIFY(key->bytes().empty());

    const auto tag = AESGCMAuthTag::fromJson(QJsonObject{{"string", "00ff"}});
    QVERIFY(tag.has_value());
    QCOMPARE(tag->bytes().toUnsecuredByteArray(), QByteArray::fromHex("00ff"));
}

void HexStringValueTest::keyedRecordWithoutStringFails() {
    QVERIFY(!ed25519key::fromJson(QJsonObject{}).has_value());
    QVERIFY(!ed25519key::fromJson(QJsonObject{{"other", "00"}}).has_value());
    // A non-string member, a missing member and a non-object value all fail.
    QVERIFY(!AESGCMIV::fromJson(QJsonObject{{"string", 12}}).has_value());
    QVERIFY(!AESGCMAuthTag::fromJson(QJsonValue("00ff")).has_value());
}

void HexStringValueTest::copiesAreIndependent() {
    ed25519key original(QByteArray(32, '\x11'));
    ed25519key copy = original;
    QVERIFY(copy == original);
    // Reassigning the original must leave the copy unchanged, so copies do not share storage.
    original = ed25519key(QByteArray(32, '\x22'));
    QCOMPARE(copy.string(), QString(64, u'1'));
    QVERIFY(!(copy == original));
    ed25519key moved = std::move(original);
    QCOMPARE(moved.string(), QString(64, u'2'));
}

QTEST_GUILESS_MAIN(HexStringValueTest)
#include "HexStringValueTest.moc"
