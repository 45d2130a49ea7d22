#include <QTest>

#include "identity/EnScrypt.h"

using namespace signet;

// Long stretches at the real parameters.
class EnScryptSlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hundredIterations();
};

void EnScryptSlowTest::hundredIterations() {
    // Published EnScrypt value for the empty password and salt, 100 iterations.
    const auto key = EnScrypt::forIterations(100, QByteArray(), QByteArray(), EnScrypt::defaultN,
                                             EnScrypt::defaultR, EnScrypt::defaultP);
    QVERIFY(key.has_value());
    QCOMPARE(key->toUnsecuredByteArray(),
             QByteArray::fromHex("45a42a01709a0012a37b7b6874cf16623543409d19e7740ed96741d2e99aab67"));
}

QTEST_GUILESS_MAIN(EnScryptSlowTest)
#include "EnScryptSlowTest.moc"
