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
    // Published EnScrypt value for the empty password and salt, 100 iterations, on every scrypt core.
    const QByteArray published =
        QByteArray::fromHex("45a42a01709a0012a37b7b6874cf16623543409d19e7740ed96741d2e99aab67");
    for (const auto core : ScryptWorkspace::availableCores()) {
        const auto key = EnScrypt::forIterations(100, QByteArray(), QByteArray(), EnScrypt::defaultN,
                                                 EnScrypt::defaultR, EnScrypt::defaultP, nullptr, core);
        QVERIFY(key.has_value());
        QCOMPARE(ScryptWorkspace::coreName(core) + (": " + key->toUnsecuredByteArray().toHex()),
                 ScryptWorkspace::coreName(core) + (": " + published.toHex()));
    }
}

QTEST_GUILESS_MAIN(EnScryptSlowTest)
#include "EnScryptSlowTest.moc"
