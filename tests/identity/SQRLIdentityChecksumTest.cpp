/*
 * Checks the identity-text checksum. checkCharacter maps one line of text and its 1-based line
 * number to a single check character. addCheckCharacters cuts text into 19-character lines and
 * appends each line's check character. The whole-text cases build their expectations from
 * checkCharacter, so the two functions must agree.
 */
#include <QTest>

#include "identity/SQRLIdentityChecksum.h"

using namespace signet;

class SQRLIdentityChecksumTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void checkCharacter_data();
    void checkCharacter();
    void checkCharacterRefusesLineNumbers_data();
    void checkCharacterRefusesLineNumbers();
    void addCheckCharacters_data();
    void addCheckCharacters();
    void lineCountLimit();
};

void SQRLIdentityChecksumTest::checkCharacter_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<QString>("check");
    // Known answers published with the textual identity format.
    QTest::newRow("abc, line 1") << "abc" << 1 << "n";
    QTest::newRow("abc, line 2") << "abc" << 2 << "8";
    QTest::newRow("full line 1") << "23456789ABCDEFGHJKL" << 1 << "9";
}

void SQRLIdentityChecksumTest::checkCharacter() {
    QFETCH(QString, line);
    QFETCH(int, lineNumber);
    QFETCH(QString, check);
    const auto result = SQRLIdentityChecksum::checkCharacter(line, lineNumber);
    // checkCharacter returns an optional, and this check guards the dereference below.
    QVERIFY(result);
    QCOMPARE(QString(*result), check);
}

void SQRLIdentityChecksumTest::checkCharacterRefusesLineNumbers_data() {
    QTest::addColumn<int>("lineNumber");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("1") << 1 << true;
    QTest::newRow("255") << 255 << true;
    // Only 1 through 255 are accepted; 0, negatives and 256 give no value.
    QTest::newRow("256") << 256 << false;
}

void SQRLIdentityChecksumTest::checkCharacterRefusesLineNumbers() {
    QFETCH(int, lineNumber);
    QFETCH(bool, accepted);
    QCOMPARE(SQRLIdentityChecksum::checkCharacter(QStringLiteral("abc"), lineNumber).has_value(), accepted);
}

void SQRLIdentityChecksumTest::addCheckCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const auto check = [](const QString& line, int n) {
        return *SQRLIdentityChecksum::checkCharacter(line, n);
    };
    QTest::newRow("two lines") << "23456789ABCDEFGHJKLMNPQRSTUVWXYZ"
                               << "23456789ABCDEFGHJKL9MNPQRSTUVWXYZN";
    // Empty text stays empty, with no check character for a line that has no characters.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short") << "abc"
                           << "abcn";
    // Exactly 19 characters make one line, and no empty second line is added.
    QTest::newRow("exactly one line") << "23456789ABCDEFGHJKL"
                                      << "23456789ABCDEFGHJKL9";
    const QString twenty = QStringLiteral("23456789ABCDEFGHJKLM");
    QTest::newRow("one character left")
        << twenty << QStringLiteral("23456789ABCDEFGHJKL9M") + check(QStringLiteral("M"), 2);
}

void SQRLIdentityChecksumTest::addCheckCharacters() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SQRLIdentityChecksum::addCheckCharacters(text), std::optional<QString>(expected));
}

void SQRLIdentityChecksumTest::lineCountLimit() {
    // 19 × 255 characters fill the 255 allowed lines exactly.
    const QString maximal(19 * 255, u'2');
    const auto checked = SQRLIdentityChecksum::addCheckCharacters(maximal);
    QVERIFY(checked);
    QCOMPARE(checked->size(), 20 * 255);
    // The line number is part of the digest: equal lines get their own check characters.
    QCOMPARE(checked->mid(19, 1), QString(*SQRLIdentityChecksum::checkCharacter(QString(19, u'2'), 1)));
    QCOMPARE(checked->right(1), QString(*SQRLIdentityChecksum::checkCharacter(QString(19, u'2'), 255)));

    QVERIFY(!SQRLIdentityChecksum::addCheckCharacters(maximal + u'2'));
    QVERIFY(!SQRLIdentityChecksum::addCheckCharacters(QString(100000, u'2')));
}

QTEST_GUILESS_MAIN(SQRLIdentityChecksumTest)
#include "SQRLIdentityChecksumTest.moc"
