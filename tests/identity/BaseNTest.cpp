/*
 * Data-driven Qt tests for three base-N codecs, Base56, its SQRL variant and Base58. The tests
 * cover digit counts per byte length, encoding in the core digit order and in the SQRL order,
 * fixed output length, decoding and its leading fill, rejection of characters outside the
 * alphabet, exact round trips and the cap on input length. Each `_data` slot supplies rows that
 * QTest feeds one at a time to the slot of the same name, which reads them with `QFETCH`. Base56
 * and Base56SQRL are checked side by side so that the two forms stay consistent.
 */
#include <QTest>

#include "identity/Base56.h"
#include "identity/Base56SQRL.h"
#include "identity/Base58.h"

using namespace signet;

class BaseNTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void digitCount_data();
    void digitCount();
    void encodeCore_data();
    void encodeCore();
    void encodeSQRL_data();
    void encodeSQRL();
    void encodeIsFixedLength();
    void decode_data();
    void decode();
    void decodeRejectsForeignCharacters_data();
    void decodeRejectsForeignCharacters();
    void roundTripOfFullWidthValues();
    void textLongerThanAnyIdentityIsRefused();
};

void BaseNTest::digitCount_data() {
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("digits");
    QTest::newRow("56: none") << 56 << 0 << 0;
    QTest::newRow("56: 1") << 56 << 1 << 2;
    QTest::newRow("56: 2") << 56 << 2 << 3;
    // Both codecs depend only on the byte count. For example, 32 bytes need 45 base-56 digits but
    // only 44 base-58 digits (row "58: 32"), and zero bytes need no digits.
    QTest::newRow("56: 32") << 56 << 32 << 45;
    QTest::newRow("56: 73") << 56 << 73 << 101;
    QTest::newRow("56: 127") << 56 << 127 << 175;
    QTest::newRow("56: 159") << 56 << 159 << 220;
    QTest::newRow("56: 191") << 56 << 191 << 264;
    QTest::newRow("56: 223") << 56 << 223 << 308;
    QTest::newRow("58: 1") << 58 << 1 << 2;
    QTest::newRow("58: 32") << 58 << 32 << 44;
    QTest::newRow("58: 73") << 58 << 73 << 100;
}

void BaseNTest::digitCount() {
    QFETCH(int, base);
    QFETCH(int, bytes);
    QFETCH(int, digits);
    // Base-56 rows are checked against both Base56 and Base56SQRL, so the two must agree on every
    // length.
    if (base == 56) {
        QCOMPARE(Base56().digitCount(bytes), digits);
        QCOMPARE(Base56SQRL().digitCount(bytes), digits);
    } else {
        QCOMPARE(Base58().base(), 58);
        QCOMPARE(Base58().digitCount(bytes), digits);
    }
}

void BaseNTest::encodeCore_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0x01") << QByteArray::fromHex("01") << "23";
    QTest::newRow("0x00 0x01") << QByteArray::fromHex("0001") << "223";
    QTest::newRow("0xFF") << QByteArray::fromHex("ff") << "6Z";
    QTest::newRow("none") << QByteArray() << "";
}

void BaseNTest::encodeCore() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Base56().encode(bytes), text);
    // Given the plain alphabet explicitly, the SQRL codec must produce the same text as Base56.
    // Its own default `encode` (tested below) differs.
    QCOMPARE(Base56SQRL().encode(bytes, Base56SQRL::ALPHABET), text);
}

void BaseNTest::encodeSQRL_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // These rows give the same bytes in the SQRL form. For example, 0x01 gives "32" here but "23"
    // in the core form, and a single zero byte still takes two digits.
    QTest::newRow("0x01") << QByteArray::fromHex("01") << "32";
    QTest::newRow("0x00 0x01") << QByteArray::fromHex("0001") << "a62";
    QTest::newRow("0xFF") << QByteArray::fromHex("ff") << "Z6";
    QTest::newRow("0x00") << QByteArray::fromHex("00") << "22";
    QTest::newRow("none") << QByteArray() << "";
    QTest::newRow("73 zero bytes") << QByteArray(73, '\0') << QString(101, u'2');
}

void BaseNTest::encodeSQRL() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const Base56SQRL codec;
    // Calling through the `BaseN` base reference makes the test exercise the overriding `encode`,
    // not a same-named function that would hide it.
    const BaseN& viaBase = codec;
    QCOMPARE(viaBase.encode(bytes), text);
}

void BaseNTest::encodeIsFixedLength() {
    const Base56SQRL codec;
    for (const int size : {73, 127, 159, 191, 223}) {
        // Output length depends only on byte count, not on value. All-0xff and all-0x01 inputs of
        // equal size both give `digitCount(size)` characters.
        QCOMPARE(codec.encode(QByteArray(size, '\xff')).size(), codec.digitCount(size));
        QCOMPARE(codec.encode(QByteArray(size, '\x01')).size(), codec.digitCount(size));
    }
}

void BaseNTest::decode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("core");
    QTest::addColumn<QByteArray>("sqrl");
    // Leading digit-0 characters each become a zero byte, so decoding does not undo the fill.
    QTest::newRow("32") << "32" << QByteArray::fromHex("38") << QByteArray::fromHex("0100");
    // The core decode of "23" keeps the leading zero byte, giving 0x00 0x01, which is the reverse
    // of the SQRL result for "32".
    QTest::newRow("23") << "23" << QByteArray::fromHex("0001") << QByteArray::fromHex("38");
    QTest::newRow("6Z") << "6Z" << QByteArray::fromHex("ff") << QByteArray::fromHex("cc06");
    QTest::newRow("empty") << "" << QByteArray() << QByteArray();
    QTest::newRow("only zeros") << "222" << QByteArray(3, '\0') << QByteArray(3, '\0');
}

void BaseNTest::decode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, core);
    QFETCH(QByteArray, sqrl);
    const Base56 plain;
    // `decodeToBytes` yields the core byte order, and `decode` yields that same array reversed.
    // For example, "23" gives 00 01 from the first and 01 00 from the second.
    QCOMPARE(plain.decodeToBytes(text), std::optional<QByteArray>(core));
    QByteArray reversed = core;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(plain.decode(text), std::optional<QByteArray>(reversed));
    QCOMPARE(Base56SQRL().decode(text), std::optional<QByteArray>(sqrl));
}

void BaseNTest::decodeRejectsForeignCharacters_data() {
    QTest::addColumn<QString>("text");
    // The digit "0" and the letter "O" are outside the alphabet, as are spaces, non-ASCII letters
    // and a lone surrogate. Every decoder must return an empty optional for all of them.
    QTest::newRow("digit 0") << "230";
    QTest::newRow("letter O") << "O";
    QTest::newRow("space") << "23 4";
    QTest::newRow("non-ASCII") << QStringLiteral("2\u00e93");
    QTest::newRow("lone surrogate") << QString(QChar(0xd800));
}

void BaseNTest::decodeRejectsForeignCharacters() {
    QFETCH(QString, text);
    QVERIFY(!Base56().decodeToBytes(text));
    QVERIFY(!Base56().decode(text));
    QVERIFY(!Base56SQRL().decode(text));
}

void BaseNTest::roundTripOfFullWidthValues() {
    // With a most significant byte that is not zero the fill is empty and decoding is exact; the
    // largest identity's blocks (223 bytes) still decode.
    const Base56SQRL codec;
    // Sizes 73 and 223 are the smallest and largest lengths in the digit-count rows above.
    for (const int size : {73, 223}) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < bytes.size(); ++i) {
            // The bytes follow the pattern `i * 37 + 11`, truncated to a char. The last byte is
            // then forced to 0xfe so that it is never zero.
            bytes[i] = static_cast<char>(i * 37 + 11);
        }
        bytes[size - 1] = '\xfe';
        const QString text = codec.encode(bytes);
        // '2' is the zero digit (the text "222" decodes to three zero bytes), so a trailing '2'
        // here would mean a fill that decoding could not undo.
        QVERIFY(!text.endsWith(u'2'));
        QCOMPARE(codec.decode(text), std::optional<QByteArray>(bytes));
    }
}

void BaseNTest::textLongerThanAnyIdentityIsRefused() {
    const Base56SQRL codec;
    // 223 bytes of 0xff fill exactly `maximumDecodedLength` characters. Text of that length
    // decodes, but one character more is refused whatever the characters are.
    QCOMPARE(codec.encode(QByteArray(223, '\xff')).size(), Base56SQRL::maximumDecodedLength);
    QVERIFY(codec.decode(QString(Base56SQRL::maximumDecodedLength, u'z')));
    QVERIFY(!codec.decode(QString(Base56SQRL::maximumDecodedLength + 1, u'3')));
    // Took seconds to decode before it was refused.
    QVERIFY(!codec.decode(QString(300'000, u'z')));
}

QTEST_GUILESS_MAIN(BaseNTest)
#include "BaseNTest.moc"
