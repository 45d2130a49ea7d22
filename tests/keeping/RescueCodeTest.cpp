/*
 * Tests `RescueCode`: each new code is a 24-digit decimal string, codes do not repeat, the digits
 * are spread evenly, and `formatted` splits text into hyphen-joined groups of four.
 */
#include "keeping/RescueCode.h"

#include <array>
#include <QtTest>

using namespace signet;

class RescueCodeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newCodeIsTwentyFourDigits();
    void digitsAreUniform();
    void formatted_data();
    void formatted();
};

// Makes 200 codes; each must be 24 characters, all from 0 to 9, and no two may match. A single
// repeat would leave the set at 199.
void RescueCodeTest::newCodeIsTwentyFourDigits() {
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const RescueCode code;
        QCOMPARE(code.string.size(), 24);
        for (const QChar c : code.string) {
            QVERIFY2(c >= u'0' && c <= u'9', qPrintable(code.string));
        }
        seen.insert(code.string);
    }
    QCOMPARE(seen.size(), 200);
}

// Decimal byte values strung together favour the digits 1 and 2; uniform draws do not. The bound
// is the chi-square value (9 degrees of freedom) that a fair source exceeds once in 10^7 runs.
void RescueCodeTest::digitsAreUniform() {
    // Each digit's count is stored at index `c - '0'`, so '7' adds to `counts[7]`.
    std::array<int, 10> counts{};
    constexpr int codes = 4000;
    for (int i = 0; i < codes; ++i) {
        for (const QChar c : RescueCode().string) {
            ++counts[c.unicode() - u'0'];
        }
    }
    // With 4000 codes of 24 digits, each digit is expected 4000 × 24 / 10 = 9600 times.
    const double expected = codes * 24 / 10.0;
    double chiSquare = 0;
    for (const int count : counts) {
        // Each digit adds its squared deviation over the expected count; 9700 occurrences of one
        // digit adds 100² / 9600, about 1.04.
        chiSquare += (count - expected) * (count - expected) / expected;
    }
    QVERIFY2(chiSquare < 50.0, qPrintable(QString::number(chiSquare)));
}

// Full groups of four are joined by hyphens, and a short last group stays as it is, so 123456
// becomes 1234-56. Four digits or fewer come back unchanged, and empty stays empty.
void RescueCodeTest::formatted_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::newRow("four") << "1234"
                          << "1234";
    QTest::newRow("eight") << "12345678"
                           << "1234-5678";
    QTest::newRow("code") << "012345678901234567890123"
                          << "0123-4567-8901-2345-6789-0123";
    QTest::newRow("ragged end") << "123456"
                                << "1234-56";
    QTest::newRow("empty") << ""
                           << "";
}

void RescueCodeTest::formatted() {
    QFETCH(QString, text);
    QFETCH(QString, display);
    QCOMPARE(RescueCode::formatted(text), display);
}

QTEST_GUILESS_MAIN(RescueCodeTest)
#include "RescueCodeTest.moc"
