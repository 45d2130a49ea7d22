/*
 * Tests how KeyChainKit reads a keyed-archive value from one keychain item. value() gives the
 * decoded data or an empty optional, and projectedValue holds the error from the last read, if
 * there was one. The store uses a per-process service name and a ScriptedUserPresence whose
 * answers a test can queue, and init removes the item before each test. The cases go from a
 * missing item through archived data, archived text and bytes that are no archive to a keychain
 * refusal.
 */
#include "keeping/KeyChainKit.h"
#include "keeping/KeepingServices.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/PlatformServices.h"
#include "platform/runtime/Resolver.h"
#include "support/ExceptionOf.h"

#include <QCoreApplication>
#include <QtTest>

using namespace signet;

class KeyChainKitTest : public QObject {
    Q_OBJECT

private:
    // The process id gives each test process its own service name.
    QString service_ = QStringLiteral("signet.test.keychainkit.%1").arg(QCoreApplication::applicationPid());
    std::shared_ptr<ScriptedUserPresence> presence_ = std::make_shared<ScriptedUserPresence>();
    KeychainItemStore store_ =
        KeychainItemStore(service_, {}, presence_).accessibility(KeychainAccessibility::WhenUnlocked);

    KeyChainKit<QByteArray> kit() const {
        // Each call builds a new reader over the same store and account.
        return KeyChainKit<QByteArray>(store_, QStringLiteral("SQRLRescueCode"));
    }

private Q_SLOTS:
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
    }
    void init() { store_.remove(QStringLiteral("SQRLRescueCode")); }

    void missingItemGivesNothingAndNoError() {
        auto reader = kit();
        QCOMPARE(reader.value(), std::nullopt);
        QVERIFY(!reader.projectedValue);
    }

    void archivedDataIsRead() {
        store_.set(KeyedArchive::archiveData(QByteArray("\x04\x01\x02", 3)),
                   QStringLiteral("SQRLRescueCode"));
        auto reader = kit();
        QCOMPARE(reader.value(), std::optional<QByteArray>(QByteArray("\x04\x01\x02", 3)));
        QVERIFY(!reader.projectedValue);
    }

    void archivedTextGivesNothingAndNoError() {
        store_.set(KeyedArchive::archiveString(QStringLiteral("not data")), QStringLiteral("SQRLRescueCode"));
        auto reader = kit();
        // An archive holding a string instead of data is treated as absent, not as an error.
        QCOMPARE(reader.value(), std::nullopt);
        QVERIFY(!reader.projectedValue);
    }

    void bytesThatAreNoArchiveKeepTheError() {
        store_.set(QByteArray("plain bytes"), QStringLiteral("SQRLRescueCode"));
        auto reader = kit();
        QCOMPARE(reader.value(), std::nullopt);
        // Bytes that fail to unarchive leave a KeyedArchiveError in projectedValue.
        QVERIFY(testing::exceptionOf<KeyedArchiveError>(reader.projectedValue));
    }

    void keychainFailureReplacesAnEarlierError() {
        auto reader = kit();
        store_.set(QByteArray("plain bytes"), QStringLiteral("SQRLRescueCode"));
        (void)reader.value();
        // The item is rewritten to need user presence, and the queued refusal makes the next read
        // fail in the keychain; that error replaces the archive error left by the first read.
        store_.accessibilityWithUserPresence(KeychainAccessibility::WhenUnlocked)
            .set(KeyedArchive::archiveData("x"), QStringLiteral("SQRLRescueCode"));
        presence_->enqueue(PresenceAnswer::Refused);
        QCOMPARE(reader.value(), std::nullopt);
        QVERIFY(testing::exceptionOf<KeychainError>(reader.projectedValue));
    }
};

QTEST_GUILESS_MAIN(KeyChainKitTest)
#include "KeyChainKitTest.moc"
