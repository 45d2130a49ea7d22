/*
 * Checks SecureBytes, an owning byte buffer for secrets. It copies its input, and a move leaves
 * the source empty. Resizing keeps the front, takeFrom takes and empties a QByteArray, and
 * comparison is by content.
 */
#include <QTest>

#include "identity/SecureBytes.h"

using namespace signet;

class SecureBytesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsACopy();
    void moveLeavesTheSourceEmpty();
    void resizeKeepsTheFront();
    void takeFromWipesTheSource();
    void comparison();
};

void SecureBytesTest::holdsACopy() {
    QByteArray source("secret");
    const SecureBytes bytes{ByteView(source)};
    // Changing the source after construction does not reach the held copy.
    source[0] = 'X';
    QCOMPARE(bytes.toUnsecuredByteArray(), QByteArray("secret"));
    // A size-only construction gives that many zero bytes.
    QCOMPARE(SecureBytes(4).toUnsecuredByteArray(), QByteArray(4, '\0'));
    const SecureBytes copy = bytes.clone();
    // clone gives separate storage with equal contents.
    QVERIFY(copy.data() != bytes.data());
    QVERIFY(copy.equals(bytes));
    QCOMPARE(SecureBytes::fromUtf8(QString::fromUtf8("\xc3\xa9")).toUnsecuredByteArray(),
             QByteArray("\xc3\xa9"));
}

void SecureBytesTest::moveLeavesTheSourceEmpty() {
    SecureBytes a{ByteView(QByteArray("key"))};
    SecureBytes b = std::move(a);
    // A moved-from buffer is empty with a null data pointer.
    QVERIFY(a.empty() && a.data() == nullptr);
    QCOMPARE(b.toUnsecuredByteArray(), QByteArray("key"));
    SecureBytes c{ByteView(QByteArray("other"))};
    c = std::move(b);
    QCOMPARE(c.toUnsecuredByteArray(), QByteArray("key"));
    QVERIFY(b.empty());
}

void SecureBytesTest::resizeKeepsTheFront() {
    SecureBytes bytes{ByteView(QByteArray("abcdef"))};
    bytes.resize(3);
    QCOMPARE(bytes.toUnsecuredByteArray(), QByteArray("abc"));
    bytes.resize(5);
    // Growing pads with zero bytes after the kept front.
    QCOMPARE(bytes.toUnsecuredByteArray(), QByteArray("abc\0\0", 5));
    bytes.clear();
    QVERIFY(bytes.empty());
}

void SecureBytesTest::takeFromWipesTheSource() {
    QByteArray source("password");
    const SecureBytes bytes = SecureBytes::takeFrom(source);
    QCOMPARE(bytes.toUnsecuredByteArray(), QByteArray("password"));
    // takeFrom empties the QByteArray it took from.
    QVERIFY(source.isEmpty());
}

void SecureBytesTest::comparison() {
    const SecureBytes a{ByteView(QByteArray("same"))};
    QVERIFY(a.equals(QByteArray("same")));
    QVERIFY(!a.equals(QByteArray("sane")));
    // A longer array with the same prefix is unequal.
    QVERIFY(!a.equals(QByteArray("same!")));
    // Two empty buffers are equal.
    QVERIFY(SecureBytes().equals(QByteArray()));
}

QTEST_GUILESS_MAIN(SecureBytesTest)
#include "SecureBytesTest.moc"
