#include <QTest>

#include "identity/S4Identity.h"
#include "S4Fixtures.h"

using namespace signet;

// The creation road with the real five-second stretches: the counts the timed stretches store
// must give back the same keys.
class S4IdentitySlowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void generateWithRealBudgets();
};

void S4IdentitySlowTest::generateWithRealBudgets() {
    SecureBytes developed;
    testing::useDevelopedPasswordCache(
        [&](const SecureBytes& key, const TkProgress::Ptr&) { developed = key.clone(); });
    const QString rescueCode = QStringLiteral("975318642097531864209753");
    const auto progress = TkProgress::create(0);
    const auto rescueBlock = S4Type2Record::create(rescueCode, progress);
    QVERIFY(rescueBlock);
    QVERIFY(rescueBlock->scryptIterationCount >= 1);
    const S4Identity identity =
        S4Identity::generate(*rescueBlock, rescueCode, QStringLiteral("password"), progress);
    testing::useDevelopedPasswordCache({});

    QVERIFY(identity.type1Record->scryptIterationCount >= 1);
    QVERIFY(identity.type1Record->decrypt(developed));
    const auto developedAgain =
        EnScrypt::forIterations(static_cast<int>(identity.type1Record->scryptIterationCount),
                                QByteArray("password"), identity.type1Record->scryptRandomSalt.bytes(),
                                EnScrypt::defaultN, EnScrypt::defaultR, EnScrypt::defaultP);
    QVERIFY(developedAgain && developedAgain->equals(developed));
    // Three stretches hung under the caller's node, each one unit of it, all done.
    QCOMPARE(progress->totalUnitCount(), 3);
    QCOMPARE(progress->completedUnitCount(), 3);
}

QTEST_GUILESS_MAIN(S4IdentitySlowTest)
#include "S4IdentitySlowTest.moc"
