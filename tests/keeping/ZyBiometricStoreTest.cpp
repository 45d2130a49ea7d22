/*
 * Tests `ZyBiometricStore`'s read, store and remove against a keychain item store that asks the
 * scripted presence object. The service name includes the process id, so separate runs use
 * separate items. Each call to `store()` builds a new store value for the same service and
 * account. State therefore lives only in the keychain, and init removes the item before each test.
 */
#include "keeping/ZyBiometricStore.h"
#include "keeping/KeepingServices.h"
#include "platform/presence/ScriptedUserPresence.h"
#include "platform/runtime/PlatformServices.h"
#include "platform/runtime/Resolver.h"

#include <QCoreApplication>
#include <QtTest>

using namespace signet;

class ZyBiometricStoreTest : public QObject {
    Q_OBJECT

private:
    // The process id in the service name keeps concurrent test processes from sharing items.
    QString service_ =
        QStringLiteral("signet.test.biometricstore.%1").arg(QCoreApplication::applicationPid());
    std::shared_ptr<ScriptedUserPresence> presence_;

    // Every store shares the service name, the presence object and, by default, one account, so
    // separate calls address the same item.
    ZyBiometricStore
    store(const QString& account = QStringLiteral("SQRLBiometricProtectedPasswordKey")) const {
        return ZyBiometricStore(service_, account, KeychainItemStore(service_, {}, presence_));
    }

private Q_SLOTS:
    void initTestCase() {
        registerPlatformServices(Resolver::mainContainer());
        registerKeepingServices(Resolver::mainContainer());
    }
    void init() {
        presence_ = std::make_shared<ScriptedUserPresence>();
        store().remove();
    }

    // Reading a missing item returns nothing and never prompts.
    void readWithoutItemGivesNothingAndAsksNothing() {
        QCOMPARE(store().read(), std::nullopt);
        QVERIFY(presence_->prompts().isEmpty());
    }

    // The second store replaces the first. The item requires user presence, is readable only when
    // unlocked on this device, and is not synchronizable.
    void secondStoreReplacesTheFirst() {
        QVERIFY(store().store(QStringLiteral("first")));
        QVERIFY(store().store(QStringLiteral("second")));
        QCOMPARE(store().read(), std::optional<QString>(QStringLiteral("second")));
        const auto item = KeychainBackend::shared()->find(service_, store().accountName);
        QVERIFY(item);
        QVERIFY(item->attributes.requiresUserPresence);
        QCOMPARE(item->attributes.accessibility, KeychainAccessibility::WhenUnlockedThisDeviceOnly);
        QVERIFY(!item->attributes.synchronizable);
    }

    // The read's prompt is "Authenticate to use identity " followed by the account name; the
    // read's result is ignored.
    void readAsksWithTheAccountsPrompt() {
        QVERIFY(store().store(QStringLiteral("x")));
        (void)store().read();
        QCOMPARE(
            presence_->prompts(),
            QStringList{QStringLiteral("Authenticate to use identity SQRLBiometricProtectedPasswordKey")});
    }

    void refusedOrCancelledReadGivesNothing_data() {
        QTest::addColumn<PresenceAnswer>("answer");
        QTest::newRow("refused") << PresenceAnswer::Refused;
        QTest::newRow("cancelled") << PresenceAnswer::Cancelled;
    }

    // The queued answer is used by the first read only; the second read has no answer queued and
    // still returns the text.
    void refusedOrCancelledReadGivesNothing() {
        QFETCH(PresenceAnswer, answer);
        QVERIFY(store().store(QStringLiteral("x")));
        presence_->enqueue(answer);
        QCOMPARE(store().read(), std::nullopt);
        // The item stays for a later, granted read.
        QCOMPARE(store().read(), std::optional<QString>(QStringLiteral("x")));
    }

    // With presence unavailable, the store call fails, because the item would otherwise be written
    // without protection.
    void storeIsRefusedWithoutPresence() {
        QVERIFY(store().store(QStringLiteral("kept")));
        presence_->setAvailable(false);
        QVERIFY(!store().store(QStringLiteral("unprotected")));
        presence_->setAvailable(true);
        // The earlier text is still there: nothing was removed before the refused write.
        QCOMPARE(store().read(), std::optional<QString>(QStringLiteral("kept")));
    }
};

QTEST_GUILESS_MAIN(ZyBiometricStoreTest)
#include "ZyBiometricStoreTest.moc"
