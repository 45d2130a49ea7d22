/*
 * Data-driven Qt tests for the free text helpers in Codecs. The helpers covered are hex in both
 * directions, base64url encoding, padding and decoding, escaping, decimal byte strings, UTF-8
 * validation, and substrings counted in user-perceived characters. Each `_data` slot gives rows
 * for the slot of the same name. Failure shows up in two ways: the byte-returning hex helpers give
 * an empty array, while the base64url and UTF-8 decoders give an empty optional. Round-trip tests
 * then check that encoders and decoders agree over many lengths.
 */
#include <QTest>

#include "identity/Codecs.h"

using namespace signet;

// Registering the metatype lets `std::optional<qsizetype>` be a QTest column in the substring rows
// below.
Q_DECLARE_METATYPE(std::optional<qsizetype>)

class CodecsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hexString_data();
    void hexString();
    void hexDecodedData_data();
    void hexDecodedData();
    void bytesFromHexString_data();
    void bytesFromHexString();
    void base64URLEncoded_data();
    void base64URLEncoded();
    void base64Padded_data();
    void base64Padded();
    void base64URLDecodedData_data();
    void base64URLDecodedData();
    void base64URLRoundTrip();
    void escapingTrimsOnlyTheEnds();
    void decimalTexts();
    void utf8String();
    void substring_data();
    void substring();
    void substringCountsUserPerceivedCharacters();
};

void CodecsTest::hexString_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QTest::newRow("three bytes") << QByteArray::fromHex("00abff") << "00abff";
    QTest::newRow("none") << QByteArray() << "";
    QTest::newRow("all nibbles") << QByteArray::fromHex("0123456789abcdef") << "0123456789abcdef";
}

void CodecsTest::hexString() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(signet::hexString(bytes), hex);
}

void CodecsTest::hexDecodedData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("lower") << "00abff" << QByteArray::fromHex("00abff");
    QTest::newRow("upper") << "00ABFF" << QByteArray::fromHex("00abff");
    // `hexDecodedData` returns an empty array for invalid text, so a failure cannot be told apart
    // from the empty input in the last row.
    QTest::newRow("not hex") << "xyz" << QByteArray();
    QTest::newRow("odd length") << "abc" << QByteArray();
    QTest::newRow("trailing garbage") << "00ab zz" << QByteArray();
    QTest::newRow("leading space") << " 00ab" << QByteArray();
    QTest::newRow("0x prefix is not taken") << "0x0a" << QByteArray();
    QTest::newRow("empty") << "" << QByteArray();
}

void CodecsTest::hexDecodedData() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(signet::hexDecodedData(text), bytes);
}

void CodecsTest::bytesFromHexString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // `bytesFromHexString` accepts only a lowercase "0x" prefix. A lone last digit becomes a byte
    // of its own, so "0x0a1" gives 0a 01 and "f" gives 0f, and a bare prefix gives nothing.
    QTest::newRow("prefix and lone digit") << "0x0a1" << QByteArray::fromHex("0a01");
    QTest::newRow("bad digit") << "0a1g" << QByteArray();
    QTest::newRow("capital X is no prefix") << "0X0a" << QByteArray();
    QTest::newRow("mixed case") << "aBcD" << QByteArray::fromHex("abcd");
    QTest::newRow("only prefix") << "0x" << QByteArray();
    QTest::newRow("lone digit") << "f" << QByteArray::fromHex("0f");
}

void CodecsTest::bytesFromHexString() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(signet::bytesFromHexString(text), bytes);
}

void CodecsTest::base64URLEncoded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // 0xfb 0xff encodes to "-_8" with no padding. '-' and '_' appear where standard base64 would
    // put '+' and '/'.
    QTest::newRow("alphabet change and no padding") << QByteArray::fromHex("fbff") << "-_8";
    QTest::newRow("none") << QByteArray() << "";
    // RFC 4648 section 10.
    QTest::newRow("f") << QByteArray("f") << "Zg";
    QTest::newRow("fo") << QByteArray("fo") << "Zm8";
    QTest::newRow("foo") << QByteArray("foo") << "Zm9v";
    QTest::newRow("foobar") << QByteArray("foobar") << "Zm9vYmFy";
}

void CodecsTest::base64URLEncoded() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(signet::base64URLEncoded(bytes), text);
}

void CodecsTest::base64Padded_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("padded");
    // Padding brings the length up to a multiple of four. For example, "abcde" has length 5,
    // remainder 1, so three '=' are added; whole groups and empty text are left as they are.
    QTest::newRow("remainder 3") << "-_8"
                                 << "-_8=";
    QTest::newRow("remainder 2") << "Zg"
                                 << "Zg==";
    QTest::newRow("remainder 1") << "abcde"
                                 << "abcde===";
    QTest::newRow("whole groups") << "abcd"
                                  << "abcd";
    QTest::newRow("empty") << ""
                           << "";
}

void CodecsTest::base64Padded() {
    QFETCH(QString, text);
    QFETCH(QString, padded);
    QCOMPARE(signet::base64Padded(text), padded);
}

void CodecsTest::base64URLDecodedData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QByteArray>("bytes");
    // Decoding accepts text with or without padding. It refuses whitespace, a length leaving one
    // spare character, padding inside the text, and characters outside the alphabet, including
    // non-ASCII.
    QTest::newRow("url alphabet") << "-_8" << true << QByteArray::fromHex("fbff");
    QTest::newRow("already padded") << "-_8=" << true << QByteArray::fromHex("fbff");
    QTest::newRow("empty") << "" << true << QByteArray();
    QTest::newRow("space is not ignored") << "a b" << false << QByteArray();
    QTest::newRow("newline is not ignored") << "Zm9v\nYmFy" << false << QByteArray();
    QTest::newRow("one character too many") << "abcde" << false << QByteArray();
    QTest::newRow("padding inside") << "Zg==Zm8=" << false << QByteArray();
    QTest::newRow("foreign character") << "Zm9*" << false << QByteArray();
    QTest::newRow("non-ascii") << QString::fromUtf8("Zm9\xc3\xa9") << false << QByteArray();
}

void CodecsTest::base64URLDecodedData() {
    QFETCH(QString, text);
    QFETCH(bool, decodes);
    QFETCH(QByteArray, bytes);
    const auto decoded = signet::base64URLDecodedData(text);
    QCOMPARE(decoded.has_value(), decodes);
    if (decodes) {
        QCOMPARE(*decoded, bytes);
    }
}

void CodecsTest::base64URLRoundTrip() {
    // Lengths 0 to 69 go through every remainder modulo 3 many times. The bytes follow the pattern
    // `(i * 37 + length * 11) & 0xff`, so each length gets different data.
    for (int length = 0; length < 70; ++length) {
        QByteArray bytes;
        for (int i = 0; i < length; ++i) {
            bytes.append(static_cast<char>((i * 37 + length * 11) & 0xff));
        }
        const QString text = signet::base64URLEncoded(bytes);
        // Encoded text must never contain padding or the standard alphabet's '+' and '/'.
        QVERIFY(!text.contains(u'=') && !text.contains(u'+') && !text.contains(u'/'));
        const auto back = signet::base64URLDecodedData(text);
        QVERIFY(back.has_value());
        QCOMPARE(*back, bytes);
    }
}

void CodecsTest::escapingTrimsOnlyTheEnds() {
    // Escaping turns '+' into '-' and '/' into '_', and trims '=' only at the two ends, so the
    // middle "=d" stays. Unescaping swaps the characters back but adds no padding.
    QCOMPARE(signet::base64URLEscaped("==a+b/c=d=="), "a-b_c=d");
    QCOMPARE(signet::base64URLUnescaped("a-b_c=d"), "a+b/c=d");
    QCOMPARE(signet::replacingCharacter("a.b.c", u'.', u'-'), "a-b-c");
}

void CodecsTest::decimalTexts() {
    const QByteArray bytes = QByteArray::fromHex("0007ff");
    // Each byte becomes its own unpadded decimal: 0x00 gives "0", 0x07 gives "7" and 0xff gives
    // "255". `decimalString` joins them with no separator into "07255".
    QCOMPARE(signet::decimalByteStrings(bytes), QStringList({"0", "7", "255"}));
    QCOMPARE(signet::decimalString(bytes), "07255");
    QVERIFY(signet::decimalByteStrings(QByteArray()).isEmpty());
}

void CodecsTest::utf8String() {
    QCOMPARE(signet::utf8String(QByteArray("caf\xc3\xa9")),
             std::optional<QString>(QString::fromUtf8("caf\xc3\xa9")));
    QCOMPARE(signet::utf8String(QByteArray()), std::optional<QString>(QString()));
    // Both a truncated multi-byte sequence and a 0xff byte make `utf8String` return no value.
    // Empty input gives an empty string, not an empty optional.
    QVERIFY(!signet::utf8String(QByteArray("\xc3")).has_value());
    QVERIFY(!signet::utf8String(QByteArray("a\xff"
                                           "b"))
                 .has_value());
}

void CodecsTest::substring_data() {
    QTest::addColumn<std::optional<qsizetype>>("from");
    QTest::addColumn<std::optional<qsizetype>>("to");
    QTest::addColumn<QString>("result");
    using O = std::optional<qsizetype>;
    // Both ends are inclusive, so 2 to 4 of "abcdef" is "cde". Running past the end clamps ("2 to
    // 99" gives "cdef"). A start after the end, or an end below zero, gives "". A negative start
    // clamps to 0, so -3 to 1 is "ab". A missing start means 0 and a missing end means the last
    // character.
    QTest::newRow("2 to 4") << O(2) << O(4) << "cde";
    QTest::newRow("2 to 2") << O(2) << O(2) << "c";
    QTest::newRow("2 to 99") << O(2) << O(99) << "cdef";
    QTest::newRow("from 6") << O(6) << O() << "";
    QTest::newRow("4 to 2") << O(4) << O(2) << "";
    QTest::newRow("to 0") << O() << O(0) << "a";
    QTest::newRow("-3 to 1") << O(-3) << O(1) << "ab";
    QTest::newRow("to -1") << O() << O(-1) << "";
    QTest::newRow("neither") << O() << O() << "abcdef";
    QTest::newRow("from 5") << O(5) << O() << "f";
}

void CodecsTest::substring() {
    QFETCH(std::optional<qsizetype>, from);
    QFETCH(std::optional<qsizetype>, to);
    QFETCH(QString, result);
    QCOMPARE(signet::substring("abcdef", from, to), result);
}

void CodecsTest::substringCountsUserPerceivedCharacters() {
    // "e" with a combining acute accent is one character of two code units.
    const QString text = QString::fromUtf8("ae\xcc\x81z");
    // The text has four UTF-16 code units but three characters, so index 1 covers both units of
    // the accented "e" and index 2 is "z".
    QCOMPARE(signet::characterCount(text), 3);
    QCOMPARE(signet::substring(text, 1, 1), QString::fromUtf8("e\xcc\x81"));
    QCOMPARE(signet::substring(text, 2, std::nullopt), "z");
    QCOMPARE(signet::substring(QString(), std::nullopt, std::nullopt), "");
    QCOMPARE(signet::substring(QString(), 0, std::nullopt), "");
}

QTEST_GUILESS_MAIN(CodecsTest)
#include "CodecsTest.moc"
